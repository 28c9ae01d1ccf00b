// Motion on the wall without a server: the settings by source in the settings file (and through
// a restart of the model), the events' CSV lines, the lead-in buffer, and a cell's recorder that
// keeps only what moves, fed test pictures and the detector's news at chosen times.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "TestFiles.h"
#include "CellMotion.h"
#include "CellRecorder.h"
#include "ControlSettings.h"
#include "LeadInBuffer.h"
#include "MotionLog.h"
#include "WallModel.h"
#include "orvane/media/testing/MediaChecks.h"

using namespace livevideo;
using namespace std::chrono_literals;
namespace checks = orvane::media::testing;
namespace fs = std::filesystem;

namespace {

using namespace livevideo::testing_files;

orvane::motion::BlockSet blocks(std::initializer_list<int> set)
{
    orvane::motion::BlockSet b;
    for (int i : set)
        b.set(static_cast<std::size_t>(i));
    return b;
}

// Monikers that an INI key cannot hold as they are all come back from the file whole.
TEST(MotionSettings, RoundTripBySourceWithAnyMoniker)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wall.ini"));
    ControlSettings s;
    s.MotionLeadSeconds = 7;
    s.MotionTailSeconds = 0;
    s.MotionBufferMB = 3;
    const std::vector<QString> monikers{QStringLiteral("cam-motion"), QStringLiteral("cam 2/back door"),
                                        QStringLiteral("a=b;c"),      QStringLiteral("[Motion]"),
                                        QStringLiteral(" lead and trail "), QStringLiteral("камера-склад"),
                                        QStringLiteral("100%25"),     QStringLiteral("line\nbreak"),
                                        QStringLiteral("password")};
    int sensitivity = 1;
    for (const QString& m : monikers)
        s.Motion[m] = SourceMotion{sensitivity++, blocks({0, sensitivity, orvane::motion::kBlocks - 1})};
    writeSettingsFile(s, path);
    EXPECT_EQ(readSettingsFile(path), s) << contentsOf(path).toStdString();
    // A second round writes the same bytes.
    const QByteArray first = contentsOf(path);
    writeSettingsFile(readSettingsFile(path), path);
    EXPECT_EQ(contentsOf(path), first);
    EXPECT_TRUE(first.contains("\n[Motion]\n"));
    EXPECT_TRUE(first.contains("\ncam%202%2Fback%20door=2,"));
    EXPECT_TRUE(first.contains("MotionLeadSeconds=7\nMotionTailSeconds=0\nMotionBufferMB=3\n"));
}

// A file without the keys has the defaults; a file that never used the detector gets no
// [Motion] section.
TEST(MotionSettings, DefaultsAndNoSectionWhenUnused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wall.ini"));
    writeText(path, "[Windows]\nLayout=4x4\n");
    const ControlSettings s = readSettingsFile(path);
    EXPECT_EQ(s.MotionLeadSeconds, 5);
    EXPECT_EQ(s.MotionTailSeconds, 10);
    EXPECT_EQ(s.MotionBufferMB, 64);
    EXPECT_TRUE(s.Motion.empty());
    writeSettingsFile(s, path);
    EXPECT_FALSE(contentsOf(path).contains("[Motion]"));
}

struct BadCase {
    const char* name;
    const char* text;
    const char* named; // in the error
};

TEST(MotionSettings, BadValuesAreRefusedByName)
{
    const std::string mask(36, '0');
    const BadCase cases[] = {
        {"sensitivity 0", "[Motion]\ncam=0,000000000000000000000000000000000000\n", "Motion/cam"},
        {"sensitivity 11", "[Motion]\ncam=11,000000000000000000000000000000000000\n", "Motion/cam"},
        {"sensitivity word", "[Motion]\ncam=high,000000000000000000000000000000000000\n", "Motion/cam"},
        {"mask short", "[Motion]\ncam=5,00000\n", "Motion/cam"},
        {"mask not hex", "[Motion]\ncam=5,00000000000000000000000000000000000g\n", "Motion/cam"},
        {"no mask", "[Motion]\ncam=5\n", "Motion/cam"},
        {"lead -1", "[Windows]\nMotionLeadSeconds=-1\n", "Windows/MotionLeadSeconds"},
        {"lead 61", "[Windows]\nMotionLeadSeconds=61\n", "Windows/MotionLeadSeconds"},
        {"tail word", "[Windows]\nMotionTailSeconds=ten\n", "Windows/MotionTailSeconds"},
        {"buffer 0", "[Windows]\nMotionBufferMB=0\n", "Windows/MotionBufferMB"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wall.ini"));
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(path, c.text);
        try {
            readSettingsFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

// A comment someone wrote into [Motion] is kept as theirs; a password put there by hand is
// refused without being repeated in the error.
TEST(MotionSettings, CommentsKeptAndAPasswordNeverShown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wall.ini"));
    writeText(path, "[Motion]\n; cam = the yard, set by hand\ncam=7,000000000000000000000000000000000001\n");
    const ControlSettings read = readSettingsFile(path);
    EXPECT_EQ(read.Motion.at(QStringLiteral("cam")).Sensitivity, 7);
    writeSettingsFile(read, path);
    EXPECT_TRUE(contentsOf(path).contains("; cam = the yard, set by hand\n")) << contentsOf(path).toStdString();
    writeText(path, "[Motion]\nPassword=s3cret-Value\n");
    try {
        readSettingsFile(path);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Motion/Password"), std::string::npos) << e.what();
    }
}

// Sensitivity and mask set on a window are kept by its source: saved, read back and applied to
// a new model (a restart), the window and any other playing that source have them.
TEST(MotionSettings, SurviveARestartThroughTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wall.ini"));
    const auto mask = blocks({3, 40, 143});
    {
        WallModel model;
        ControlSettings s;
        s.Sources[0] = QStringLiteral("cam 1");
        s.Sources[4] = QStringLiteral("cam=2");
        model.applySettings(s);
        model.setSensitivity(1, 9);
        model.setMask(1, mask);
        model.setSensitivity(5, 2);
        model.setSensitivity(2, 7); // a window with no source keeps nothing
        writeSettingsFile(model.settings(), path);
    }
    WallModel model;
    model.applySettings(readSettingsFile(path));
    EXPECT_EQ(model.motionOf(1), (SourceMotion{9, mask}));
    EXPECT_EQ(model.motionOf(5), (SourceMotion{2, {}}));
    EXPECT_EQ(model.motionOf(2), SourceMotion{});
    EXPECT_EQ(model.settings().Motion.size(), 2u);
    // The settings follow the source to another window.
    model.setSource(3, QStringLiteral("cam 1"));
    EXPECT_EQ(model.motionOf(3), (SourceMotion{9, mask}));
}

// The detector's switch and settings reach the window's running worker: none is started anew
// for them (the server here answers nothing; the worker keeps trying).
TEST(MotionSettings, ReachTheRunningWorkerWithoutARestart)
{
    WallModel model;
    ControlSettings s;
    s.Port = QStringLiteral("1");
    s.Sources[0] = QStringLiteral("cam 1");
    s.PlayingWindows = {1};
    model.applySettings(s);
    ASSERT_EQ(model.workerStarts(), 1);
    model.setMotionDetector(true);
    model.setSensitivity(1, 3);
    model.setMask(1, blocks({7}));
    model.setMotionDetector(false);
    EXPECT_EQ(model.workerStarts(), 1);
    EXPECT_EQ(model.motionOf(1), (SourceMotion{3, blocks({7})}));
    EXPECT_TRUE(model.motionText(1).isEmpty());
    model.stopAll();
}

TEST(MotionLog, LinesQuoteWhatNeedsIt)
{
    MotionEventEntry e;
    e.Start = QDateTime(QDate(2026, 12, 18), QTime(1, 2, 3, 120), Qt::UTC);
    e.End = e.Start.addMSecs(4500);
    e.PeakScore = 0.12345;
    const struct {
        const char* source;
        const char* moniker;
        const char* fields; // the line after the two times
    } cases[] = {
        {"Hall", "cam-hall", "Hall,cam-hall,0.123"},
        {"Gate, north", "cam,1", "\"Gate, north\",\"cam,1\",0.123"},
        {"The \"big\" door", "d", "\"The \"\"big\"\" door\",d,0.123"},
        {"two\nlines", "m", "\"two\nlines\",m,0.123"},
    };
    for (const auto& c : cases) {
        e.Source = QString::fromUtf8(c.source);
        e.Moniker = QString::fromUtf8(c.moniker);
        const QString line = motionLogLine(e);
        const QString times = localIsoText(e.Start) + u',' + localIsoText(e.End) + u',';
        EXPECT_EQ(line, times + QString::fromUtf8(c.fields) + u'\n');
    }
    // Local time with milliseconds and the offset always written out; it names the same instant.
    const QString text = localIsoText(e.Start);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.120[+-]\\d\\d:\\d\\d$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    EXPECT_EQ(QDateTime::fromString(text, Qt::ISODateWithMs).toUTC(), e.Start);
}

// The header goes into a new (or empty) file only; a folder that is missing is made; a path that
// cannot be written is a clear error, and the model keeps its reason instead of failing.
TEST(MotionLog, HeaderOnceFolderMadeFailureReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new/folder/motion-events.csv"));
    MotionEventEntry e;
    e.Start = QDateTime::currentDateTimeUtc();
    e.End = e.Start.addSecs(2);
    e.Source = QStringLiteral("Hall");
    e.Moniker = QStringLiteral("cam-hall");
    appendMotionLine(path, e);
    appendMotionLine(path, e);
    const QList<QByteArray> lines = contentsOf(path).split('\n');
    ASSERT_EQ(lines.size(), 4); // two lines and the header, and the empty rest after the last break
    EXPECT_EQ(lines[0], QByteArray(kMotionLogHeader));
    EXPECT_EQ(lines[1], lines[2]);

    writeText(dir.filePath(QStringLiteral("blocker")), "a file");
    try {
        appendMotionLine(dir.filePath(QStringLiteral("blocker/motion-events.csv")), e);
        ADD_FAILURE() << "wrote under a file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("blocker"), std::string::npos) << error.what();
    }
}

// At least the lead is kept (one frame older than it, so a file reaches back the whole lead),
// and never more bytes than the bound.
TEST(LeadIn, KeepsTheLeadWithinTheByteBound)
{
    LeadInBuffer lead;
    const auto wall = orvane::media::Clock::now();
    const auto steady = std::chrono::steady_clock::now();
    const std::string frame(1000, 'x');
    for (int i = 0; i <= 100; ++i)
        lead.add(frame, wall + i * 100ms, steady + i * 100ms, 5s, 1 << 20);
    ASSERT_FALSE(lead.frames().empty());
    EXPECT_EQ(lead.frames().front().Received, steady + 50 * 100ms); // 5 s before the newest
    EXPECT_EQ(lead.frames().size(), 51u);
    EXPECT_EQ(lead.bytes(), 51u * 1000u);

    for (int i = 101; i <= 110; ++i)
        lead.add(frame, wall + i * 100ms, steady + i * 100ms, 5s, 10'500);
    EXPECT_EQ(lead.frames().size(), 10u);
    EXPECT_EQ(lead.frames().back().Received, steady + 110 * 100ms);
    EXPECT_EQ(lead.take().size(), 10u);
    EXPECT_EQ(lead.bytes(), 0u);
    EXPECT_TRUE(lead.frames().empty());
}

// A still grey room, and from frame `from` on a dark box moving right 4 pixels a frame.
QImage roomFrame(int n, int from)
{
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(QColor(128, 128, 128));
    if (n >= from) {
        for (int y = 30; y < 60; ++y)
            for (int x = 10 + 4 * (n - from); x < 40 + 4 * (n - from) && x < 160; ++x)
                picture.setPixel(x, y, qRgb(0, 0, 0));
    }
    return picture;
}

// The worker's detector: an event starts soon after the box appears, with its thumbnail and
// frame; new settings reach the running detector without ending the event; a new turn (off and
// on again) ends it at its last frame over the threshold, by the wall clock.
TEST(CellMotionOnFrames, StartsKeepsThroughNewSettingsEndsOnANewTurn)
{
    auto order = std::make_shared<MotionOrder>();
    CellMotion motion(order);
    EXPECT_FALSE(motion.follow());
    EXPECT_FALSE(motion.on());
    MotionTarget target;
    target.On = true;
    target.Turn = 1;
    order->set(target);
    EXPECT_FALSE(motion.follow());
    ASSERT_TRUE(motion.on());

    const auto wall0 = orvane::media::Clock::now();
    const auto steady0 = std::chrono::steady_clock::now();
    const auto at = [&](int n) { return std::make_pair(steady0 + n * 40ms, wall0 + n * 40ms); };
    std::optional<MotionNews> start;
    int startFrame = -1;
    int n = 0;
    for (; n < 20 && !start; ++n) {
        const auto [steady, wall] = at(n);
        MotionFrame seen = motion.process(roomFrame(n, 10), "jpeg bytes", steady, wall);
        if (seen.News) {
            start = seen.News;
            startFrame = n;
        }
    }
    ASSERT_TRUE(start) << "no event";
    EXPECT_TRUE(start->Started);
    EXPECT_LE(startFrame, 12);
    EXPECT_EQ(start->Start, at(startFrame).second);
    EXPECT_EQ(start->Thumbnail.width(), 160);
    ASSERT_TRUE(start->Frame);
    EXPECT_EQ(*start->Frame, "jpeg bytes");

    target.Sensitivity = 2;
    target.Mask = blocks({0});
    order->set(target);
    EXPECT_FALSE(motion.follow());
    const auto [steady, wall] = at(n);
    const MotionFrame still = motion.process(roomFrame(n, 10), "jpeg", steady, wall);
    EXPECT_TRUE(still.InEvent);
    EXPECT_GT(still.Score, 0);

    target.Turn = 2;
    order->set(target);
    const auto end = motion.follow();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->Started);
    EXPECT_EQ(end->Start, start->Start);
    EXPECT_EQ(end->End, wall);
    EXPECT_TRUE(motion.on());

    order->set(MotionTarget{});
    EXPECT_FALSE(motion.follow()); // nothing was open on the fresh detector
    EXPECT_FALSE(motion.on());
    EXPECT_FALSE(motion.process(roomFrame(n + 1, 10), "jpeg", steady + 40ms, wall + 40ms).InEvent);
}

// With the detector on, the recorder writes a file per run of events: the lead-in before the
// first start, a second event within the first's tail in the same file, the file ended when the
// tail runs out; the events' times are in its description. Frames come every 40 ms.
class MotionRecorder : public testing::Test {
protected:
    MotionRecorder()
    {
        RecordTarget t;
        t.On = true;
        t.Folder = folder;
        t.DisplayName = "Video\\Cameras\\Motion";
        t.Moniker = "cam-motion";
        t.Server = "127.0.0.1:3107";
        t.FileLength = 15min;
        t.Turn = 1;
        t.OnlyMotion = true;
        t.Lead = 5s;
        t.Tail = 1s;
        order->set(t);
    }
    // Frames from `fromMs` up to `toMs`, the news given with the frame at its time.
    void feed(int fromMs, int toMs, const std::map<int, MotionNews>& news = {})
    {
        for (int ms = fromMs; ms < toMs; ms += 40) {
            const auto it = news.find(ms);
            recorder.take(jpeg, wall(ms), steady(ms), it == news.end() ? nullptr : &it->second);
        }
    }
    orvane::media::Clock::time_point wall(int ms) const { return start + std::chrono::milliseconds(ms); }
    std::chrono::steady_clock::time_point steady(int ms) const { return steadyStart + std::chrono::milliseconds(ms); }
    MotionNews started(int ms) const
    {
        MotionNews n;
        n.Started = true;
        n.Start = wall(ms);
        n.PeakScore = 0.1;
        return n;
    }
    MotionNews ended(int startMs, int endMs) const
    {
        MotionNews n;
        n.Start = wall(startMs);
        n.End = wall(endMs);
        n.EndSteady = steady(endMs);
        n.PeakScore = 0.3;
        return n;
    }

    QTemporaryDir dir;
    const fs::path folder{dir.path().toStdString()};
    std::shared_ptr<RecordOrder> order = std::make_shared<RecordOrder>();
    CellRecorder recorder{order, std::make_shared<RecordingNames>()};
    const std::string jpeg = checks::makeTestJpeg(1, 64, 48);
    const orvane::media::Clock::time_point start = orvane::media::Clock::now();
    const std::chrono::steady_clock::time_point steadyStart = std::chrono::steady_clock::now();
};

TEST_F(MotionRecorder, OneFilePerRunOfEventsWithLeadAndTail)
{
    feed(0, 6000);
    EXPECT_FALSE(recorder.status().Writing);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // Event A from 6.0 s to 6.2 s (its end told 2 s later); event B starts within A's tail.
    feed(6000, 8000, {{6000, started(6000)}, {7000, ended(6000, 6200)}, {7120, started(7120)}});
    ASSERT_TRUE(recorder.status().Writing);
    const fs::path first = recorder.status().File;
    feed(8000, 9600, {{8000, ended(7120, 7400)}});
    EXPECT_FALSE(recorder.status().Writing); // B's tail ran out at 8.4 s
    feed(9600, 10000, {{9600, started(9600)}});
    const fs::path second = recorder.status().File;
    EXPECT_NE(second, first);
    recorder.close();

    const QJsonObject d = descriptionOf(first);
    ASSERT_FALSE(d.isEmpty());
    const QJsonArray events = d.value(QStringLiteral("events")).toArray();
    ASSERT_EQ(events.size(), 2);
    const QDateTime firstFrame = timeOf(d.value(QStringLiteral("firstFrame")));
    const QDateTime lastFrame = timeOf(d.value(QStringLiteral("lastFrame")));
    EXPECT_GE(firstFrame.msecsTo(timeOf(events[0].toObject().value(QStringLiteral("start")))), 5000);
    EXPECT_EQ(firstFrame.msecsTo(timeOf(events[0].toObject().value(QStringLiteral("end")))), 6200 - 960);
    EXPECT_EQ(firstFrame.msecsTo(timeOf(events[1].toObject().value(QStringLiteral("start")))), 7120 - 960);
    // Everything up to B's end plus its tail, and no frame after.
    EXPECT_EQ(firstFrame.msecsTo(lastFrame), 8400 - 960);
    const auto pts = checks::videoPtsMs(first);
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.back() - pts.front(), 8400 - 960);
    EXPECT_EQ(checks::videoPacketCount(first), (8400 - 960) / 40 + 1);

    // The next file's lead-in holds only what came after the last file.
    const QJsonObject d2 = descriptionOf(second);
    EXPECT_EQ(timeOf(d2.value(QStringLiteral("firstFrame"))).msecsTo(timeOf(
                  d2.value(QStringLiteral("events")).toArray()[0].toObject().value(QStringLiteral("start")))),
              9600 - 8440);
    EXPECT_TRUE(d2.value(QStringLiteral("events")).toArray()[0].toObject().value(QStringLiteral("end")).isNull());
}

// Recording turned on while an event is under way takes the event up from the next frame (it
// does not wait for the next event); a tail that runs out while no frame comes (the source
// failed) still ends the file, closed, hashed and described.
TEST_F(MotionRecorder, EventUnderWayIsTakenUpAndATailEndsWithoutFrames)
{
    const orvane::media::RecordedEvent ongoing{"motion", wall(-3000), std::nullopt, 0.25};
    for (int ms = 0; ms < 400; ms += 40)
        recorder.take(jpeg, wall(ms), steady(ms), nullptr, &ongoing);
    ASSERT_TRUE(recorder.status().Writing);
    const fs::path clip = recorder.status().File;
    // Its end, then no frame at all: the worker's loop follows the order meanwhile.
    recorder.note(ended(-3000, 360));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (recorder.status().Writing && std::chrono::steady_clock::now() < deadline) {
        recorder.follow();
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_FALSE(recorder.status().Writing) << "the tail never ended the file";
    const QJsonObject d = descriptionOf(clip);
    ASSERT_FALSE(d.isEmpty());
    const QJsonArray events = d.value(QStringLiteral("events")).toArray();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(timeOf(events[0].toObject().value(QStringLiteral("start"))).msecsTo(
                  timeOf(events[0].toObject().value(QStringLiteral("end")))),
              3360);
    EXPECT_EQ(checks::videoPacketCount(clip), 10);
    EXPECT_TRUE(checks::sha256sumAccepts(clip));
}

// An end with no frame (the detector turned off) ends the event in the file; turning the
// detector off while a clip is written starts a file of every frame.
TEST_F(MotionRecorder, EndWithoutAFrameAndBackToEveryFrame)
{
    feed(0, 1000, {{800, started(800)}});
    const fs::path clip = recorder.status().File;
    recorder.note(ended(800, 900));
    RecordTarget every = order->get();
    every.OnlyMotion = false;
    order->set(every);
    feed(1000, 1200);
    EXPECT_TRUE(recorder.status().Writing);
    EXPECT_NE(recorder.status().File, clip);
    const fs::path whole = recorder.status().File;
    recorder.close();
    // The clip closes on a thread of its own; close() waits for it.
    const QJsonArray events = descriptionOf(clip).value(QStringLiteral("events")).toArray();
    ASSERT_EQ(events.size(), 1);
    EXPECT_FALSE(events[0].toObject().value(QStringLiteral("end")).isNull());
    EXPECT_EQ(checks::videoPacketCount(whole), 5);
}

} // namespace

int main(int argc, char** argv)
{
    // The model is a QObject with timers: it wants an application object, though no event runs.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
