// Recordings and exports against orvane-sim, checked as a user would check them: ffprobe reads
// the file, sha256sum accepts its manifest, its description says how it ended.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveUrls.h"
#include "ExportFileDialog.h"
#include "ExportProgressDialog.h"
#include "RangeExportAction.h"
#include "RecordAction.h"
#include "RecordingFiles.h"
#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "VideoFrame.h"
#include "WindowLookup.h"
#include "orvane/ContentType.h"
#include "orvane/HttpClient.h"
#include "orvane/media/testing/MediaChecks.h"
#include "orvane/sim/SimProcess.h"

using namespace orvanevideo;
using orvane::sim::SimProcess;
namespace media = orvane::media::testing;

namespace {

// Drives the live and archive windows through their keys, actions and dialogs, then compares the
// file left on disk with its JSON description and its manifest. Each test starts a sim process of
// its own and writes below its own temporary folder, so they share only the constants here. The
// export tests begin with ArchiveSetup, which lists the ranges. To know what a range holds they
// ask the sim directly through simHasFrame, so the expected values do not come from the export
// being tested.
constexpr int kWaitMs = 15000;
const std::string kSite = VIDEO_TEST_DATA "/sim_site.xml";

// The caption is the same whatever the moniker, and the file names checked below are built from
// it.
TTandrilSource simSource(const SimProcess& sim, const char* moniker, std::int32_t kind)
{
    return makeSource(sim.host(), sim.port(), moniker, kind, "Video\\Cameras\\Sim");
}

// The description lies beside the recording under its full name plus ".json". If it cannot be
// opened the result is an empty object, whose numbers read as 0 and texts as empty, so the
// caller's expectations fail instead of the test crashing.
QJsonObject description(const QString& file)
{
    QFile json(file + QStringLiteral(".json"));
    if (!json.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(json.readAll()).object();
}

TEST(SimRecord, RecordsTheLiveFramesIntoAFileThatPlaysUntilToggledOff)
{
    SimProcess sim({"--site", kSite});
    QTemporaryDir folder;
    TCaptureForm window(nullptr);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)); // for its keys
    window.Record()->SetFolder(folder.path());
    window.SetSource(simSource(sim, "cam live", TTandrilSource::kRealtime));
    // Recording starts only once pictures flow, so the frames counted afterwards do not depend on
    // how long the connection took.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.FramesShown() > 0; }, kWaitMs)) << statusOf(&window).toStdString();

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(window.Record()->Recording());
    EXPECT_TRUE(window.Record()->Action()->isChecked());
    auto* frame = control<TVideoFrame>(&window, "VideoFrame");
    // The last digit of the seconds is left open: any mark from 00:00:00 to 00:00:09 passes on a
    // slow machine.
    EXPECT_TRUE(frame->RecordMark().startsWith(QStringLiteral("REC 00:00:0"))) << frame->RecordMark().toStdString();
    const std::uint64_t from = window.FramesShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.FramesShown() >= from + 10; }, kWaitMs));
    // Off from the picture's context menu, as an operator would.
    window.Record()->Action()->trigger();
    EXPECT_FALSE(window.Record()->Recording());
    EXPECT_TRUE(frame->RecordMark().isEmpty());

    const QString file = window.Record()->FilePath();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    // The caption's backslashes turn into underscores, as in "Video_Cameras_Sim 2024-03-15
    // 16-05-09.mkv".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Video_Cameras_Sim \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.mkv$"))
                    .match(QFileInfo(file).fileName()).hasMatch()) << file.toStdString();
    const std::filesystem::path path = file.toStdString();
    EXPECT_EQ(media::videoCodec(path), "mjpeg");
    const QJsonObject json = description(file);
    const int frames = json.value(QStringLiteral("frames")).toInt();
    EXPECT_GE(frames, 8); // every frame fetched while recording: the ten shown, less two fetched before
    // How many frames arrive depends on timing, so the file is held against the count in its own
    // description, not against a fixed number.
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
    // The second recording needs a name of its own, or it would take the place of the first file.
    EXPECT_NE(second, file);
    const std::uint64_t again = window.FramesShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.FramesShown() >= again + 5; }, kWaitMs));
    window.close();
    // There is no wait here: by the time close() returns, the file and its manifest must be
    // complete.
    EXPECT_TRUE(media::sha256sumAccepts(second.toStdString()));
    // At least three by the same reckoning as above: the five shown, less two that may have been
    // fetched before recording began.
    EXPECT_GE(description(second).value(QStringLiteral("frames")).toInt(), 3);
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
    // The box has to be dismissed before the test goes on, and its text must not be empty.
    EXPECT_FALSE(dismissMessageBox("RecordMessage").isEmpty());
    // The live picture goes on.
    const std::uint64_t shown = window.FramesShown();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.FramesShown() > shown; }, kWaitMs));
}

// ---- "Export range..." ----

// Whether the sim has frame `skip` of the range that begins at `begin`.
bool simHasFrame(const TTandrilSource& source, std::int64_t begin, std::int64_t skip)
{
    orvane::HttpClient http(orvane::RequestSettings{});
    try {
        // The URL ends where the frame's number belongs, so the number is simply appended. An
        // answer that is not a JPEG counts as no frame, just like an error.
        return orvane::IsJpegResponse(http.Get(ArchiveFrameURL(source, begin) + std::to_string(skip)).ContentType);
    } catch (const orvane::Error&) {
        return false; // 404: past the recording's end
    }
}

// The sim's frames of a range that ends within its last minute: 0 .. N-1, then none. Halving
// between a frame it has and one a minute on, which it cannot have.
std::int64_t simFrameCount(const TTandrilSource& source, std::int64_t begin)
{
    // Frame 0 is taken as present without asking. If it were missing the result would be 1, which
    // the caller's minimum of 20 turns away.
    std::int64_t has = 0;
    // At 40 ms a frame, number 1500 falls exactly on the minute, so 1501 is the first one beyond
    // it.
    std::int64_t lacks = 60000 / 40 + 1;
    // Keeps `has` below `lacks` and stops when they are neighbours, after at most 11 requests.
    // With 100 frames the middles are 750, 375, 187, 93, 140, 116, 104, 98, 101, 99 and 100, which
    // leaves has = 99 and lacks = 100.
    while (lacks - has > 1) {
        const std::int64_t middle = (has + lacks) / 2;
        (simHasFrame(source, begin, middle) ? has : lacks) = middle;
    }
    // Numbers start at 0, so the first missing number is also the count.
    return lacks;
}

// The archive window of the sim's archive camera with its ranges listed.
struct ArchiveSetup {
    // Declared first because `source` is built from the running sim's host and port, and so that
    // the sim outlives the window that fetches from it.
    SimProcess sim;
    TTandrilSource source;
    TArchiveForm window{nullptr};
    QTemporaryDir folder;

    // Once this returns the ranges are listed, and tests may read the list at once. The checks
    // inside are EXPECTs because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    ArchiveSetup(std::vector<std::string> arguments, bool minutes)
        : sim(std::move(arguments)), source(simSource(sim, "cam-arch", TTandrilSource::kArchive))
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        window.SetSource(source);
        // The choice is made before the build, since the list is filled according to it.
        control<QComboBox>(&window, "AsComboBox")->setCurrentIndex(minutes ? 1 : 0);
        window.BuildButtonClick();
    }
    QTreeWidget* list() { return control<QTreeWidget>(&window, "RangesListView"); }
    // Moves the window's selection as well as returning the begin in milliseconds, so a caller
    // that scans rows must select the one it wants again afterwards. The row must exist in the
    // list.
    std::int64_t select(int row)
    {
        list()->setCurrentItem(list()->topLevelItem(row));
        return window.Export()->RangeToExport().value().beginMs;
    }
    // Ctrl+E, the file proposed in the test's folder, then the export.
    TExportProgressDialog* exportSelected(int periodMs = TExportFileDialog::kDefaultPeriodMs)
    {
        // The shortcut acts on the current selection, so select() comes first. With no dialog the
        // result is null, which the tests assert against.
        QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
        TExportFileDialog* dialog = window.Export()->FileDialog();
        if (!dialog)
            return nullptr;
        dialog->SetFramePeriodMs(periodMs);
        // Keeps the proposed name but moves it into the temporary folder; both this and the period
        // must be set before the dialog is accepted.
        dialog->selectFile(folder.filePath(QFileInfo(dialog->FilePath()).fileName()));
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. It is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept(); // as its Save button does
        return window.Export()->ProgressDialog();
    }
};

TEST(SimExport, ExportsARangeUntilTheServerHasNoMorePictures)
{
    ArchiveSetup setup({"--site", kSite}, true);
    QTreeWidget* list = setup.list();
    ASSERT_GT(list->topLevelItemCount(), 1) << statusOf(&setup.window).toStdString();
    // A minute in which a recording ends (the next range lies more than a minute on), holding
    // enough frames to tell a count.
    std::optional<int> row;
    std::int64_t frames = 0;
    // Stops one row short of the end because each row is compared with the next.
    for (int i = 0; i + 1 < list->topLevelItemCount() && !row; ++i) {
        const std::int64_t begin = setup.select(i);
        // The gap is tested first, so the sim is probed for frames only where a recording ends.
        // `frames` is set inside the condition, and as the loop stops at the first match it holds
        // the count of the chosen row.
        if (setup.select(i + 1) - begin > 60000 && (frames = simFrameCount(setup.source, begin)) >= 20)
            row = i;
    }
    ASSERT_TRUE(row.has_value());
    // The scan left the row after the match selected, so the match is selected again before
    // exporting.
    const std::int64_t begin = setup.select(*row);

    // The first dialog is only looked at and rejected, which must start no export;
    // exportSelected() then opens another.
    QTest::keyClick(&setup.window, Qt::Key_E, Qt::ControlModifier);
    TExportFileDialog* dialog = setup.window.Export()->FileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QFileInfo(dialog->FilePath()).fileName(),
              RecordingFileName(QStringLiteral("Video\\Cameras\\Sim"), QDateTime::fromMSecsSinceEpoch(begin, Qt::UTC)));
    EXPECT_EQ(dialog->FramePeriodMs(), 40);
    dialog->reject();
    EXPECT_FALSE(setup.window.Export()->Exporting());

    TExportProgressDialog* progress = setup.exportSelected();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->Ended(); }, 60000));
    const auto& summary = setup.window.Export()->LastSummary();
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->reason, orvane::media::EndReason::ServerStopped) << summary->errorText;
    // The expected count was found by probing the sim before the export started.
    EXPECT_EQ(summary->frames, frames);
    // The label groups digits by locale, so the number is formatted the same way before comparing.
    EXPECT_EQ(control<QLabel>(progress, "FramesValue")->text(), QLocale().toString(static_cast<qlonglong>(frames)));
    EXPECT_TRUE(control<QLabel>(progress, "ResultLabel")->text().startsWith(QStringLiteral("Finished: "))) ;

    const std::filesystem::path file = summary->file;
    EXPECT_EQ(file.parent_path(), std::filesystem::path(setup.folder.path().toStdString()));
    EXPECT_EQ(media::videoCodec(file), "mjpeg");
    EXPECT_EQ(media::videoPacketCount(file), frames);
    EXPECT_TRUE(media::sha256sumAccepts(file));
    const std::vector<std::int64_t> pts = media::videoPtsMs(file);
    ASSERT_EQ(pts.size(), static_cast<std::size_t>(frames));
    // Only the distance between first and last is checked: 100 frames span 99 periods, or 3960 ms.
    EXPECT_EQ(pts.back() - pts.front(), (frames - 1) * 40); // the range's begin plus 40 ms a frame
    const QJsonObject json = description(QString::fromStdString(file.string()));
    EXPECT_EQ(json.value(QStringLiteral("frames")).toInt(), frames);
    const QJsonObject timing = json.value(QStringLiteral("timing")).toObject();
    EXPECT_EQ(timing.value(QStringLiteral("method")).toString(), QStringLiteral("range begin plus frame period"));
    EXPECT_EQ(timing.value(QStringLiteral("framePeriodMs")).toInt(), 40);

    // The dialog's button closes it now.
    auto* button = control<QPushButton>(progress, "CancelButton");
    EXPECT_EQ(button->text(), QStringLiteral("Close"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The closed dialog goes away through the event loop, so its pointer is waited on to become
    // null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return setup.window.Export()->ProgressDialog() == nullptr; }, kWaitMs));
}

TEST(SimExport, CancelLeavesACompleteFileMarkedCancelled)
{
    // Slow frames, so the export is surely under way when Cancel comes.
    ArchiveSetup setup({"--site", kSite, "--fault", "latency:5@archive"}, false);
    ASSERT_GT(setup.list()->topLevelItemCount(), 0) << statusOf(&setup.window).toStdString();
    // A range that holds a minute at least, so Cancel surely comes before its end.
    std::optional<int> row;
    // Frame 60000 / 40 = 1500 lies a full minute after the begin, so a range that has it is long
    // enough.
    for (int i = 0; i < setup.list()->topLevelItemCount() && !row; ++i)
        if (simHasFrame(setup.source, setup.select(i), 60000 / 40))
            row = i;
    ASSERT_TRUE(row.has_value());
    setup.select(*row);
    // A period other than the default 40 shows that the dialog's value reaches both the
    // description and the time stamps.
    TExportProgressDialog* progress = setup.exportSelected(100);
    ASSERT_NE(progress, nullptr);
    auto* frames = control<QLabel>(progress, "FramesValue");
    // Cancelling before the counter leaves 0 could end the export with no frame, and the checks
    // below need some.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames->text() != QStringLiteral("0"); }, kWaitMs));
    QTest::mouseClick(control<QPushButton>(progress, "CancelButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->Ended(); }, kWaitMs));
    const auto& summary = setup.window.Export()->LastSummary();
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->reason, orvane::media::EndReason::Cancelled);
    EXPECT_GT(summary->frames, 0);
    EXPECT_TRUE(control<QLabel>(progress, "ResultLabel")->text().startsWith(QStringLiteral("Cancelled: ")));
    const std::filesystem::path file = summary->file;
    EXPECT_EQ(media::videoPacketCount(file), summary->frames);
    EXPECT_TRUE(media::sha256sumAccepts(file));
    const QJsonObject json = description(QString::fromStdString(file.string()));
    EXPECT_EQ(json.value(QStringLiteral("end")).toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("cancelled"));
    EXPECT_EQ(json.value(QStringLiteral("timing")).toObject().value(QStringLiteral("framePeriodMs")).toInt(), 100);
    const std::vector<std::int64_t> pts = media::videoPtsMs(file);
    // Guards the two indexes below, since a cancelled export has no fixed length.
    ASSERT_GE(pts.size(), 2u);
    EXPECT_EQ(pts[1] - pts[0], 100);
}

TEST(SimExport, AFileThatCannotBeMadeIsShownInAMessageBox)
{
    ArchiveSetup setup({"--site", kSite}, false);
    ASSERT_GT(setup.list()->topLevelItemCount(), 0);
    setup.select(0);
    QFile plain(setup.folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Start() is called directly, without the file dialog, to hand over a path below a plain file,
    // where no folder can be made.
    setup.window.Export()->Start(*setup.window.Export()->RangeToExport(),
                                 setup.folder.filePath(QStringLiteral("plain/x.mkv")), 40);
    const QString text = dismissMessageBox("ExportMessage");
    EXPECT_TRUE(text.contains(QStringLiteral("plain"))) << text.toStdString();
    // The progress dialog exists even though nothing was exported; it has already ended and
    // repeats the message box's text after "Failed: ".
    TExportProgressDialog* progress = setup.window.Export()->ProgressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->Ended());
    EXPECT_EQ(control<QLabel>(progress, "ResultLabel")->text(), QStringLiteral("Failed: ") + text);
}

} // namespace
