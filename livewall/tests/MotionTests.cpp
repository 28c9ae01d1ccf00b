// Motion detection on the wall's model against orvane-sim's motion test scene: each crossing of
// the scenario makes one event soon after the object enters, lights make none, a masked path
// none; the events go into the list and the CSV; with Record on, one file per event with its
// lead-in, described with the event.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

#include "TestFiles.h"
#include "MotionLog.h"
#include "WallModel.h"
#include "orvane/media/testing/MediaChecks.h"
#include "orvane/sim/SimProcess.h"

using namespace livevideo;
namespace checks = orvane::media::testing;

namespace {

using namespace livevideo::testing_files;

// The scenario of cam-open and cam-masked (see motion-site.xml), in ms of the sim's clock: the
// object enters at these times and takes 1.2 s to cross; the lights switch at 5.2 s and 9.7 s.
constexpr std::int64_t kCrossingsMs[] = {3000, 7500, 12000};
constexpr std::int64_t kClipCrossingMs = 7500; // cam-clip's one crossing (lights at 4 s)
// The last event ends 2 s after the object leaves, 15.2 s into the scenario.
constexpr int kBoundMs = 40000;

class Motion : public testing::Test {
protected:
    Motion()
    {
        for (int w = 1; w <= kWindowCount; ++w)
            model.setCellArea(w, QSize(160, 120));
    }
    ControlSettings settings(const QStringList& sources) const
    {
        ControlSettings s;
        s.Host = QString::fromStdString(sim->host());
        s.Port = QString::fromStdString(sim->port());
        for (int i = 0; i < sources.size(); ++i) {
            s.Sources[static_cast<std::size_t>(i)] = sources[i];
            s.PlayingWindows.insert(i + 1);
        }
        s.SelectedWindow = 1;
        s.RecordFolder = folder.path();
        s.MotionDetector = true;
        return s;
    }
    // The sim's clock starts while it starts up: the wall-clock time of its zero lies between
    // these two.
    QDateTime simZeroEarliest() const { return before; }
    QDateTime simZeroLatest() const { return after; }
    std::vector<const MotionEventEntry*> eventsOf(int window) const
    {
        std::vector<const MotionEventEntry*> out;
        for (const MotionEventEntry& e : model.motionEvents().entries()) {
            if (e.Window == window)
                out.push_back(&e);
        }
        return out;
    }
    bool ended(int window, std::size_t count) const
    {
        const auto events = eventsOf(window);
        return events.size() >= count && !events[count - 1]->open();
    }

    QDateTime before = QDateTime::currentDateTimeUtc();
    std::unique_ptr<orvane::sim::SimProcess> sim = std::make_unique<orvane::sim::SimProcess>(
        std::vector<std::string>{"--site", LIVEVIDEO_TEST_DATA "/motion-site.xml"});
    QDateTime after = QDateTime::currentDateTimeUtc();
    QTemporaryDir folder;
    WallModel model;
};

// The object's rows (45% high from 40% down): block rows 3 to 7, every column.
orvane::motion::BlockSet objectPath()
{
    orvane::motion::BlockSet path;
    for (int row = 3; row < 8; ++row)
        for (int column = 0; column < orvane::motion::kGridColumns; ++column)
            path.set(static_cast<std::size_t>(orvane::motion::blockIndex(column, row)));
    return path;
}

TEST_F(Motion, EachCrossingOneEventLightsAndMaskedPathNone)
{
    ControlSettings s = settings({QStringLiteral("cam-open"), QStringLiteral("cam-masked")});
    s.Motion[QStringLiteral("cam-masked")] = SourceMotion{orvane::motion::kDefaultSensitivity, objectPath()};
    int changes = 0;
    QObject::connect(&model, &WallModel::motionEventsChanged, [&] { ++changes; });
    model.applySettings(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended(1, 3); }, kBoundMs)) << eventsOf(1).size() << " events";
    // A little longer for anything late (the last lights change is long past).
    QTest::qWait(500);

    const auto events = eventsOf(1);
    ASSERT_EQ(events.size(), 3u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        const MotionEventEntry& e = *events[i];
        EXPECT_GE(simZeroEarliest().addMSecs(kCrossingsMs[i]).msecsTo(e.Start), 0) << e.Start.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_LE(simZeroLatest().addMSecs(kCrossingsMs[i]).msecsTo(e.Start), 500);
        EXPECT_GT(e.End, e.Start);
        EXPECT_EQ(e.Moniker, QStringLiteral("cam-open"));
        EXPECT_EQ(e.Source, QStringLiteral("Video\\Cameras\\Open room"));
        EXPECT_GT(e.PeakScore, 0);
        EXPECT_EQ(e.Thumbnail.width(), 160);
        ASSERT_TRUE(e.Frame);
        EXPECT_FALSE(e.Frame->empty());
    }
    EXPECT_TRUE(eventsOf(2).empty());
    EXPECT_GE(changes, 6);
    EXPECT_FALSE(model.cell(1).Motion);
    EXPECT_TRUE(model.motionText(1).isEmpty());

    // The CSV: the header, one line per event, as the list has them.
    QFile csv(model.motionLogPath());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << model.motionLogProblem().toStdString();
    const QString text = QString::fromUtf8(csv.readAll());
    QString expected = QString::fromLatin1(kMotionLogHeader) + u'\n';
    for (const MotionEventEntry* e : events)
        expected += motionLogLine(*e);
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(model.motionLogProblem().isEmpty());

    // Off: the cells show no motion, the workers stop looking.
    model.setMotionDetector(false);
    EXPECT_FALSE(model.settings().MotionDetector);
    EXPECT_EQ(model.cell(1).MotionScore, 0);
}

// An event the wall ends itself ends where the detector last saw motion, with the peak so far:
// a window put out of sight (unrecorded, so its worker stops fetching) ends its event at once,
// and so does a window stopped; both reach the CSV.
TEST_F(Motion, EventsOfWindowsHiddenOrStoppedEndWhereMotionWasLastSeen)
{
    model.applySettings(settings({QStringLiteral("cam-open"), QStringLiteral("cam-masked")}));
    const auto openFor = [&](std::size_t count, int ms) {
        return QTest::qWaitFor([&] {
            const auto events = eventsOf(1);
            return events.size() == count && events.back()->open()
                   && events.back()->Start.msecsTo(QDateTime::currentDateTimeUtc()) >= ms;
        }, kBoundMs);
    };
    ASSERT_TRUE(openFor(1, 400));
    model.setMaximised(2);
    ASSERT_FALSE(model.grid().isVisible(1));
    // Out of sight and unrecorded, the worker fetches nothing more: only the worker ending the
    // event itself ends it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !eventsOf(1).front()->open(); }, 5000));
    EXPECT_GT(eventsOf(1).front()->End, eventsOf(1).front()->Start);
    EXPECT_FALSE(model.cell(1).Motion);

    model.setMaximised(0);
    ASSERT_TRUE(openFor(2, 400));
    const double startPeak = eventsOf(1).back()->PeakScore;
    model.closeWindow(1);
    const MotionEventEntry& stopped = *eventsOf(1).back();
    ASSERT_FALSE(stopped.open());
    EXPECT_GT(stopped.End, stopped.Start);
    EXPECT_GE(stopped.PeakScore, startPeak);

    QFile csv(model.motionLogPath());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << model.motionLogProblem().toStdString();
    const QString text = QString::fromUtf8(csv.readAll());
    for (const MotionEventEntry* e : eventsOf(1))
        EXPECT_TRUE(text.contains(motionLogLine(*e))) << text.toStdString();
}

// With Record on, a file for the crossing alone: it starts at least the lead before the event
// and ends after it (ffprobe's timestamps against the file's description), which lists it;
// the lights change before it makes no file. The cell is out of sight (one cell shown, another
// selected): its worker decodes small, for the detector alone.
TEST_F(Motion, RecordKeepsOneFilePerEventWithItsLeadIn)
{
    ControlSettings s = settings({QStringLiteral("cam-clip")});
    s.Record = true;
    s.MotionTailSeconds = 1;
    s.Layout = 1;
    s.SelectedWindow = 2;
    model.applySettings(s);
    ASSERT_FALSE(model.grid().isVisible(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended(1, 1); }, kBoundMs));
    // The file closes once the tail has run out after the event's end.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList files = recordingsIn(folder.path());
            return !files.isEmpty() && QFile::exists(files.front() + QStringLiteral(".json"));
        },
        kBoundMs));
    const QStringList files = recordingsIn(folder.path());
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    const auto events = eventsOf(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_LE(simZeroLatest().addMSecs(kClipCrossingMs).msecsTo(events[0]->Start), 500);
    EXPECT_FALSE(events[0]->Thumbnail.isNull());
    EXPECT_TRUE(model.cell(1).Frame.isNull()); // nothing was shown

    const QJsonObject d = descriptionOf(files.front());
    const QJsonArray noted = d.value(QStringLiteral("events")).toArray();
    ASSERT_EQ(noted.size(), 1);
    const QJsonObject event = noted[0].toObject();
    EXPECT_EQ(event.value(QStringLiteral("kind")).toString(), QStringLiteral("motion"));
    EXPECT_EQ(timeOf(event.value(QStringLiteral("start"))), events[0]->Start);
    EXPECT_EQ(timeOf(event.value(QStringLiteral("end"))), events[0]->End);
    const QDateTime firstFrame = timeOf(d.value(QStringLiteral("firstFrame")));
    const auto pts = checks::videoPtsMs(std::filesystem::path(QFile::encodeName(files.front()).toStdString()));
    ASSERT_GE(pts.size(), 2u);
    EXPECT_EQ(static_cast<int>(pts.size()), d.value(QStringLiteral("frames")).toInt());
    // The first picture's time is the description's first frame; the event lies 5 s or more
    // after it, and the last picture after the event's end.
    EXPECT_GE(firstFrame.msecsTo(events[0]->Start), 5000);
    EXPECT_GT(pts.back() - pts.front(), firstFrame.msecsTo(events[0]->End));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
