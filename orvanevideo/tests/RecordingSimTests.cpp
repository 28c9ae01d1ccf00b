// Recordings and exports against orvane-sim, checked as a user would check them: ffprobe reads
// the file, sha256sum accepts its manifest, its description says how it ended.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <string>

#include "RecordAction.h"
#include "UCaptureForm.h"
#include "VideoFrame.h"
#include "WindowLookup.h"
#include "orvane/media/testing/MediaChecks.h"
#include "orvane/sim/SimProcess.h"

using namespace orvanevideo;
using orvane::sim::SimProcess;
namespace media = orvane::media::testing;

namespace {

constexpr int kWaitMs = 15000;
const std::string kSite = VIDEO_TEST_DATA "/sim_site.xml";

TTandrilSource simSource(const SimProcess& sim, const char* moniker, std::int32_t kind)
{
    return makeSource(sim.host(), sim.port(), moniker, kind, "Video\\Cameras\\Sim");
}

QJsonObject description(const QString& file)
{
    QFile json(file + QStringLiteral(".json"));
    if (!json.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(json.readAll()).object();
}

// Closes the message box a window opened, and tells its text.
QString dismissMessage(const char* name)
{
    QString text;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->objectName() == QLatin1String(name) && box->isVisible()) {
                text = box->text();
                box->accept();
                return true;
            }
        }
        return false;
    }, kWaitMs)) << name;
    return text;
}

TEST(SimRecord, RecordsTheLiveFramesIntoAFileThatPlaysUntilToggledOff)
{
    SimProcess sim({"--site", kSite});
    QTemporaryDir folder;
    TCaptureForm window(nullptr);
    window.show();
    window.Record()->SetFolder(folder.path());
    window.SetSource(simSource(sim, "cam live", TTandrilSource::kRealtime));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.FramesShown() > 0; }, kWaitMs)) << statusOf(&window).toStdString();

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(window.Record()->Recording());
    EXPECT_TRUE(window.Record()->Action()->isChecked());
    auto* frame = control<TVideoFrame>(&window, "VideoFrame");
    EXPECT_TRUE(frame->RecordMark().startsWith(QStringLiteral("REC 00:00:0"))) << frame->RecordMark().toStdString();
    const std::uint64_t from = window.FramesShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.FramesShown() >= from + 10; }, kWaitMs));
    // Off from the picture's context menu, as an operator would.
    window.Record()->Action()->trigger();
    EXPECT_FALSE(window.Record()->Recording());
    EXPECT_TRUE(frame->RecordMark().isEmpty());

    const QString file = window.Record()->FilePath();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Video_Cameras_Sim \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.mkv$"))
                    .match(QFileInfo(file).fileName()).hasMatch()) << file.toStdString();
    const std::filesystem::path path = file.toStdString();
    EXPECT_EQ(media::videoCodec(path), "mjpeg");
    const QJsonObject json = description(file);
    const int frames = json.value(QStringLiteral("frames")).toInt();
    EXPECT_GE(frames, 9); // every frame fetched while recording, the ten shown among them
    EXPECT_EQ(media::videoPacketCount(path), frames);
    EXPECT_TRUE(media::sha256sumAccepts(path));
    EXPECT_EQ(json.value(QStringLiteral("end")).toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("stopped"));
    EXPECT_EQ(json.value(QStringLiteral("source")).toObject().value(QStringLiteral("moniker")).toString(), QStringLiteral("cam live"));
    EXPECT_EQ(json.value(QStringLiteral("timing")).toObject().value(QStringLiteral("method")).toString(),
              QStringLiteral("client clock on arrival"));

    // Recording again, then closing the window: the window's close ends the file properly.
    window.Record()->Action()->trigger();
    ASSERT_TRUE(window.Record()->Recording());
    const QString second = window.Record()->FilePath();
    EXPECT_NE(second, file);
    const std::uint64_t again = window.FramesShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.FramesShown() >= again + 3; }, kWaitMs));
    window.close();
    EXPECT_TRUE(media::sha256sumAccepts(second.toStdString()));
    EXPECT_GE(description(second).value(QStringLiteral("frames")).toInt(), 2);
}

TEST(SimRecord, AFolderThatCannotBeWrittenSaysWhyAndRecordsNothing)
{
    SimProcess sim({"--site", kSite});
    QTemporaryDir folder;
    // A folder below a plain file cannot be made, whoever runs the test.
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    TCaptureForm window(nullptr);
    window.show();
    window.Record()->SetFolder(folder.filePath(QStringLiteral("plain/videos")));
    window.SetSource(simSource(sim, "cam live", TTandrilSource::kRealtime));
    window.Record()->Action()->trigger();
    EXPECT_FALSE(window.Record()->Recording());
    EXPECT_FALSE(window.Record()->Action()->isChecked());
    EXPECT_FALSE(dismissMessage("RecordMessage").isEmpty());
    // The live picture goes on.
    const std::uint64_t shown = window.FramesShown();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.FramesShown() > shown; }, kWaitMs));
}

} // namespace
