// Recording on the wall's model against orvane-sim: the files a recording cell leaves (read by
// ffprobe, checked by sha256sum, described in their JSON), a new file for another source, a
// folder that cannot be written, the Record property's turn on every playing window, and a
// hidden cell that records without drawing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "TestFiles.h"
#include "WallModel.h"
#include "orvane/files/FileName.h"
#include "orvane/media/testing/MediaChecks.h"
#include "orvane/sim/SimProcess.h"

using namespace livevideo;
namespace checks = orvane::media::testing;

namespace {

using namespace livevideo::testing_files;

constexpr int kBoundMs = 20000;

std::filesystem::path pathOf(const QString& file)
{
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

bool closed(const QString& recording)
{
    return QFile::exists(recording + QStringLiteral(".json")) && QFile::exists(recording + QStringLiteral(".sha256"));
}

// A closed recording as a user checks it: ffprobe reads MJPEG pictures, as many as its
// description counts; sha256sum -c passes; the description names the source.
void expectGoodRecording(const QString& recording, const QString& moniker)
{
    SCOPED_TRACE(recording.toStdString());
    const QJsonObject description = descriptionOf(recording);
    ASSERT_FALSE(description.isEmpty());
    EXPECT_EQ(description.value(QStringLiteral("source")).toObject().value(QStringLiteral("moniker")).toString(), moniker);
    EXPECT_EQ(description.value(QStringLiteral("end")).toObject().value(QStringLiteral("reason")).toString(),
              QStringLiteral("stopped"));
    EXPECT_EQ(description.value(QStringLiteral("timing")).toObject().value(QStringLiteral("method")).toString(),
              QStringLiteral("client clock on arrival"));
    const int frames = description.value(QStringLiteral("frames")).toInt();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(checks::videoCodec(pathOf(recording)), "mjpeg");
    EXPECT_EQ(checks::videoPacketCount(pathOf(recording)), frames);
    EXPECT_TRUE(checks::sha256sumAccepts(pathOf(recording)));
}

class Recording : public testing::Test {
protected:
    Recording()
    {
        for (int w = 1; w <= kWindowCount; ++w)
            model.setCellArea(w, QSize(160, 120));
    }

    // Settings that play `sources` in windows 1.. with recording into the test's folder.
    ControlSettings settings(const QStringList& sources, bool record = true) const
    {
        ControlSettings s;
        s.Host = QString::fromStdString(sim.host());
        s.Port = QString::fromStdString(sim.port());
        for (int i = 0; i < sources.size(); ++i) {
            s.Sources[static_cast<std::size_t>(i)] = sources[i];
            s.PlayingWindows.insert(i + 1);
        }
        s.SelectedWindow = 1;
        s.Record = record;
        s.RecordFolder = folder.path();
        return s;
    }
    bool waitFor(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, kBoundMs); }
    bool writingFor(int window, std::chrono::seconds length)
    {
        return waitFor([&] { return model.cell(window).Writing && model.cell(window).RecordLength >= length; });
    }

    orvane::sim::SimProcess sim{{"--site", LIVEVIDEO_TEST_DATA "/wall-site.xml"}};
    QTemporaryDir folder;
    WallModel model;
};

// Record=1 in the settings records the playing window; stopping it closes a file that the tools
// read, under <folder>/<name>/<date>/<name> <time>.mkv.
TEST_F(Recording, CellLeavesAFileThatToolsCheck)
{
    model.applySettings(settings({QStringLiteral("cam-a")}));
    EXPECT_TRUE(model.recording());
    ASSERT_TRUE(writingFor(1, std::chrono::seconds(1)));
    EXPECT_TRUE(model.recordText(1).startsWith(QStringLiteral("REC 0:0"))) << model.recordText(1).toStdString();
    const QString file = model.cell(1).RecordFile;

    model.closeWindow(1);
    EXPECT_FALSE(model.recording());
    EXPECT_TRUE(model.recordText(1).isEmpty());
    ASSERT_TRUE(waitFor([&] { return closed(file); }));
    EXPECT_EQ(recordingsIn(folder.path()), QStringList{file});
    expectGoodRecording(file, QStringLiteral("cam-a"));

    const QString name = QString::fromStdString(orvane::files::safeFileName(model.fullNameOf(1).toStdString(), "x"));
    EXPECT_EQ(name, QStringLiteral("Video_Cameras_Alpha"));
    const QRegularExpression shape(QRegularExpression::escape(folder.path() + u'/' + name + u'/')
                                   + QStringLiteral("(\\d{4}-\\d\\d-\\d\\d)/")
                                   + QRegularExpression::escape(name)
                                   + QStringLiteral(" \\d\\d-\\d\\d-\\d\\d\\.mkv"));
    const auto match = shape.match(file);
    ASSERT_TRUE(match.hasMatch()) << file.toStdString();
    EXPECT_EQ(match.captured(1), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(descriptionOf(file).value(QStringLiteral("source")).toObject().value(QStringLiteral("displayName")).toString(),
              model.fullNameOf(1));
}

// Another source is another file: the first is closed as the new one begins, in its own folder.
TEST_F(Recording, AnotherSourceBeginsANewFile)
{
    model.applySettings(settings({QStringLiteral("cam-a")}));
    ASSERT_TRUE(writingFor(1, std::chrono::seconds(1)));
    const QString first = model.cell(1).RecordFile;

    model.setSource(1, QStringLiteral("cam-b"));
    ASSERT_TRUE(waitFor([&] { return model.cell(1).Writing && model.cell(1).RecordFile != first; }));
    const QString second = model.cell(1).RecordFile;
    EXPECT_TRUE(second.contains(QStringLiteral("/Video_Cameras_Bravo/"))) << second.toStdString();
    ASSERT_TRUE(waitFor([&] { return closed(first); }));
    expectGoodRecording(first, QStringLiteral("cam-a"));
    EXPECT_TRUE(model.recording());

    model.stopAll(); // as the control closes: every file ends before this returns
    ASSERT_TRUE(closed(second));
    expectGoodRecording(second, QStringLiteral("cam-b"));
}

// A folder that cannot be made (a file stands where it would be) stops recording with its reason;
// the picture goes on, the settings and the file in the way are unchanged.
TEST_F(Recording, UnwritableFolderShowsWhyAndLosesNothing)
{
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    ControlSettings s = settings({QStringLiteral("cam-a")}, false);
    s.RecordFolder = blocker + QStringLiteral("/videos");
    model.applySettings(s);
    ASSERT_TRUE(waitFor([&] { return model.cell(1).Phase == CellPhase::Live; }));

    model.setWindowRecord(1, true);
    EXPECT_TRUE(model.recording());
    ASSERT_TRUE(waitFor([&] { return !model.cell(1).RecordProblem.isEmpty(); }));
    EXPECT_FALSE(model.recording());
    EXPECT_FALSE(model.cell(1).Writing);
    const QString problem = model.problemText(1, std::chrono::steady_clock::now());
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Recording stopped: "))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(blocker)) << problem.toStdString();
    EXPECT_EQ(model.recordText(1), QStringLiteral("REC stopped"));

    const auto frames = model.cell(1).Frames;
    ASSERT_TRUE(waitFor([&] { return model.cell(1).Frames >= frames + 5; }));
    EXPECT_EQ(model.cell(1).Phase, CellPhase::Live);
    EXPECT_EQ(model.settings().RecordFolder, s.RecordFolder);
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));

    // Asked again once the folder can be made: it records.
    QFile::remove(blocker);
    model.setWindowRecord(1, true);
    EXPECT_TRUE(model.cell(1).RecordProblem.isEmpty());
    ASSERT_TRUE(writingFor(1, std::chrono::seconds(0)));
}

// The property turns recording on for every playing window (not the stopped ones) and off for
// all; each file is closed.
TEST_F(Recording, PropertyTurnsEveryPlayingWindowOnAndOff)
{
    model.applySettings(settings({QStringLiteral("cam-a"), QStringLiteral("cam-b")}, false));
    EXPECT_FALSE(model.recording());
    model.setRecord(true); // nothing plays in window 3
    EXPECT_TRUE(model.recording());
    EXPECT_TRUE(model.settings().Record);
    EXPECT_TRUE(model.cell(1).Record && model.cell(2).Record);
    EXPECT_FALSE(model.cell(3).Record);
    ASSERT_TRUE(waitFor([&] { return model.cell(1).Writing && model.cell(2).Writing; }));
    const QStringList files{model.cell(1).RecordFile, model.cell(2).RecordFile};

    model.setRecord(false);
    EXPECT_FALSE(model.recording());
    EXPECT_FALSE(model.settings().Record);
    ASSERT_TRUE(waitFor([&] { return closed(files[0]) && closed(files[1]); }));
    ASSERT_TRUE(waitFor([&] { return !model.cell(1).Writing && !model.cell(2).Writing; }));
    EXPECT_EQ(recordingsIn(folder.path()).size(), 2);
    expectGoodRecording(files[0], QStringLiteral("cam-a"));
    expectGoodRecording(files[1], QStringLiteral("cam-b"));
    // The playing windows keep playing.
    EXPECT_EQ(model.settings().PlayingWindows, (std::set<int>{1, 2}));
}

// A window out of sight that records keeps fetching, but nothing of it is decoded or shown.
TEST_F(Recording, HiddenCellRecordsWithoutShowing)
{
    ControlSettings s = settings({QStringLiteral("cam-a"), QStringLiteral("cam-b")});
    s.Layout = 1; // window 1 alone in sight
    model.applySettings(s);
    ASSERT_TRUE(writingFor(2, std::chrono::seconds(2)));
    ASSERT_TRUE(writingFor(1, std::chrono::seconds(1)));
    EXPECT_GT(model.cell(1).Frames, 0u);
    EXPECT_EQ(model.cell(2).Frames, 0u);
    EXPECT_TRUE(model.cell(2).Frame.isNull());
    const QString file = model.cell(2).RecordFile;
    model.closeWindow(2);
    ASSERT_TRUE(waitFor([&] { return closed(file); }));
    // Some two seconds of a 25 a second camera.
    EXPECT_GE(descriptionOf(file).value(QStringLiteral("frames")).toInt(), 25);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
