// The viewer windows' "Record" and "Export range...": their texts and keys, the names and the
// period the export proposes, and what they say when there is nothing to record or export.
// Against the scripted in-process server; the files themselves are checked against orvane-sim.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>

#include "ExportFileDialog.h"
#include "RangeExportAction.h"
#include "RecordAction.h"
#include "RecordingFiles.h"
#include "TestServer.h"
#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "VideoFrame.h"
#include "WindowLookup.h"

using namespace orvanevideo;
using orvanevideo::testkit::TestReply;
using orvanevideo::testkit::TestServer;

namespace {

QAction* pictureAction(QWidget* window, const QString& text)
{
    const QList<QAction*> actions = control<TVideoFrame>(window, "VideoFrame")->actions();
    for (QAction* action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

void activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

TEST(RecordingActions, RecordAndExportAreInThePicturesMenuWithTheirKeys)
{
    TCaptureForm live(nullptr);
    QAction* record = pictureAction(&live, QStringLiteral("Record"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isCheckable());
    EXPECT_FALSE(record->isChecked());
    EXPECT_EQ(record->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_EQ(record->shortcutContext(), Qt::WindowShortcut);

    TArchiveForm archive(nullptr);
    QAction* exportRange = pictureAction(&archive, QStringLiteral("Export range..."));
    ASSERT_NE(exportRange, nullptr);
    EXPECT_EQ(exportRange->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    // Anywhere in the window: the list and the fields have no use for the key.
    EXPECT_EQ(exportRange->shortcutContext(), Qt::WindowShortcut);
    // The live window records; the archive window exports.
    EXPECT_EQ(pictureAction(&archive, QStringLiteral("Record")), nullptr);
    EXPECT_EQ(pictureAction(&live, QStringLiteral("Export range...")), nullptr);
}

TEST(RecordingFileNames, NameAndTimeWithoutWhatAFileNameCannotHold)
{
    const QDateTime time(QDate(2024, 3, 15), QTime(16, 5, 9));
    EXPECT_EQ(RecordingFileName(QStringLiteral("Video\\Cam: \"A\"/B"), time),
              QStringLiteral("Video_Cam_ _A__B 2024-03-15 16-05-09.mkv"));
    EXPECT_EQ(RecordingFileName(QStringLiteral(".."), time), QStringLiteral("Video 2024-03-15 16-05-09.mkv"));
}

TEST(LiveRecord, WithoutASourceSaysSoAndStaysOff)
{
    TCaptureForm window(nullptr);
    activate(&window);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(dismissMessageBox("RecordMessage"), QStringLiteral("There is no video source to record."));
    EXPECT_FALSE(window.Record()->Recording());
    EXPECT_FALSE(window.Record()->Action()->isChecked());
    EXPECT_TRUE(control<TVideoFrame>(&window, "VideoFrame")->RecordMark().isEmpty());
}

struct ExportFixture : ::testing::Test {
    // Two ranges; frames for every request, so a played range shows pictures.
    TestServer server{[](const std::string& target) -> TestReply {
        if (target.rfind("/arch/ranges?", 0) == 0)
            return {200, "text/xml",
                    "<ranges><r begin='1710374400000' end='1710374460000'/><r begin='1710378000000' end='1710378060000'/></ranges>"};
        return {404, "text/plain", ""};
    }};
    TArchiveForm window{nullptr};

    ExportFixture()
    {
        TTandrilSource source = makeSource("127.0.0.1", server.port(), "arch", TTandrilSource::kArchive, "Video\\Cameras\\Test");
        window.SetSource(source);
        activate(&window);
        QTest::mouseClick(control<QPushButton>(&window, "BuildButton"), Qt::LeftButton);
    }
    QTreeWidget* list() { return control<QTreeWidget>(&window, "RangesListView"); }
    // Ctrl+E with the focus where `focus` is; the file proposed, or empty when no dialog came.
    QString proposedAfterCtrlE(QWidget* focus)
    {
        activate(&window); // again after a dialog
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
        TExportFileDialog* dialog = window.Export()->FileDialog();
        if (!dialog)
            return {};
        const QString name = QFileInfo(dialog->FilePath()).fileName();
        EXPECT_EQ(dialog->FramePeriodMs(), TExportFileDialog::kDefaultPeriodMs);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->reject();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.Export()->FileDialog() == nullptr; }, 10000));
        EXPECT_FALSE(window.Export()->Exporting()); // a dialog cancelled starts nothing
        return name;
    }
};

TEST_F(ExportFixture, WithoutARangeSaysSoAndAsksForNoFile)
{
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(dismissMessageBox("ExportMessage"), QStringLiteral("Select a range to export."));
    EXPECT_EQ(window.Export()->FileDialog(), nullptr);
}

TEST_F(ExportFixture, ProposesTheSelectedRangeOrElseTheOnePlayed)
{
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    list()->setCurrentItem(list()->topLevelItem(1));
    // Archive times are shown as they stand: 1710378000000 is 2024-03-14 01:00:00 on their scale.
    const QString second = QStringLiteral("Video_Cameras_Test 2024-03-14 01-00-00.mkv");
    EXPECT_EQ(proposedAfterCtrlE(list()), second);
    // The key works from the fields too.
    EXPECT_EQ(proposedAfterCtrlE(control<QLineEdit>(&window, "TimeoutEdit")), second);

    list()->setCurrentItem(list()->topLevelItem(0));
    window.ShowButtonClick();
    list()->clearSelection();
    EXPECT_EQ(proposedAfterCtrlE(control<TVideoFrame>(&window, "VideoFrame")),
              QStringLiteral("Video_Cameras_Test 2024-03-14 00-00-00.mkv"));
}

} // namespace
