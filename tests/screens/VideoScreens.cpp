// orvane-screens-video HOST PORT OUTDIR: OrvaneVideo's source list, a live view, recording, and an
// archive window playing a range, then paused with the info overlay, then exporting it.
#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include "ExportFileDialog.h"
#include "ExportProgressDialog.h"
#include "RangeExportAction.h"
#include "RecordAction.h"
#include "Screens.h"
#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "UMainForm.h"
#include "VideoFrame.h"

using namespace orvanevideo;
using namespace screens;

namespace {

// Acts as a user of the video client: one pass through the main window, a live window, an archive
// window and an export, with a picture saved at each stage. videoWindows() holds the whole
// sequence, and later stages use rows and windows that earlier ones filled or opened, so the steps
// cannot be freely reordered. Source rows are found by the text in column 1. A missing row,
// control or expected state throws, which unwinds to run() and ends the tool with exit code 1.
QTreeWidgetItem* sourceRow(QTreeWidget* list, const char* state)
{
    return findRow(list, [state](QTreeWidgetItem* row) { return row->text(1) == QLatin1String(state); });
}

// findChildren lists direct children in the order they were added, so the last match is the window
// opened most recently. Call it right after the click that opens the window; with no match it
// throws.
template <class Window>
Window* newestWindow(QWidget* owner)
{
    const QList<Window*> windows = owner->findChildren<Window*>(Qt::FindDirectChildrenOnly);
    require(!windows.isEmpty(), "new window");
    return windows.back();
}

void videoWindows(const Target& target)
{
    TMainForm form(false);
    form.show();
    control<QLineEdit>(&form, "HostIPEdit")->setText(target.host);
    control<QLineEdit>(&form, "HostPortEdit")->setText(target.port);
    QTest::mouseClick(control<QPushButton>(&form, "StartButton"), Qt::LeftButton);
    auto* list = control<QTreeWidget>(&form, "SourcesListView");
    // There is no wait between the click and this check, so the list has to be filled by the time
    // the click returns.
    require(list->topLevelItemCount() > 0, "video sources");
    clickRow(list, sourceRow(list, "Realtime"));
    shoot(&form, target, "orvanevideo-main");

    QTest::mouseClick(control<QPushButton>(&form, "ShowButton"), Qt::LeftButton);
    auto* live = newestWindow<TCaptureForm>(&form);
    auto* liveStatus = control<QStatusBar>(live, "StatusBar");
    waitFor([&] { return liveStatus->currentMessage().contains(QStringLiteral("Done!")); }, "live frames");
    shoot(live, target, "orvanevideo-live");

    // Recording (Ctrl+R) into a scratch folder rather than the user's videos.
    QTemporaryDir files;
    require(files.isValid(), "a scratch folder");
    // Set before Ctrl+R, because the recording starts with that key.
    live->Record()->SetFolder(files.path());
    live->activateWindow();
    QTest::keyClick(live, Qt::Key_R, Qt::ControlModifier);
    require(live->Record()->Recording(), "a recording");
    auto* liveFrame = control<TVideoFrame>(live, "VideoFrame");
    // The mark must be caught while it reads exactly two seconds. shoot() then waits another 700
    // ms, so the picture may already show a later second.
    waitFor([&] { return liveFrame->RecordMark() == QStringLiteral("REC 00:00:02"); }, "two seconds recorded");
    shoot(live, target, "orvanevideo-live-recording");
    live->close();

    clickRow(list, sourceRow(list, "Archive"));
    QTest::mouseClick(control<QPushButton>(&form, "ShowButton"), Qt::LeftButton);
    auto* archive = newestWindow<TArchiveForm>(&form);
    QTest::mouseClick(control<QPushButton>(archive, "BuildButton"), Qt::LeftButton);
    auto* ranges = control<QTreeWidget>(archive, "RangesListView");
    require(ranges->topLevelItemCount() > 0, "archive ranges");
    clickRow(ranges, ranges->topLevelItem(0));
    QTest::mouseClick(control<QPushButton>(archive, "ShowButton"), Qt::LeftButton);
    auto* archiveStatus = control<QStatusBar>(archive, "StatusBar");
    waitFor([&] { return archiveStatus->currentMessage().contains(QStringLiteral("Done!")); }, "archive frames");
    shoot(archive, target, "orvanevideo-archive");

    // Paused, with the info overlay: the pause mark instead of the stale one, past the 2 s after
    // which a playing picture would be dimmed.
    auto* frame = control<TVideoFrame>(archive, "VideoFrame");
    QTest::mouseClick(frame, Qt::LeftButton);
    QTest::keyClick(frame, Qt::Key_Space);
    QTest::keyClick(frame, Qt::Key_I);
    require(frame->Paused() && frame->InfoVisible(), "paused with the overlay");
    QElapsedTimer paused;
    paused.start();
    // qWaitFor keeps events running, so anything that would mark the picture stale gets its
    // chance. With a limit of 2000 ms the wait ends just after 2500 ms.
    waitFor([&] { return paused.elapsed() > TVideoFrame::kStaleMs + 500; }, "the stale time");
    require(!frame->Stale(), "a paused picture that is not stale");
    shoot(archive, target, "orvanevideo-archive-paused");

    // The range exported (Ctrl+E), its progress under way, then cancelled.
    QTest::keyClick(archive, Qt::Key_E, Qt::ControlModifier);
    // keyClick returns only when the key has been handled, so the dialog must be open by then
    // without blocking in exec().
    TExportFileDialog* save = archive->Export()->FileDialog();
    require(save != nullptr, "the export's save dialog");
    // Keeps the proposed file name and changes only the folder: /a/clip.avi becomes clip.avi in
    // the scratch folder.
    save->selectFile(QDir(files.path()).filePath(QFileInfo(save->FilePath()).fileName()));
    // QFileDialog makes accept() protected; through QDialog it is public, and the virtual call
    // still reaches the override.
    static_cast<QDialog*>(save)->accept();
    TExportProgressDialog* progress = archive->Export()->ProgressDialog();
    require(progress != nullptr, "the export's progress");
    auto* exported = control<QLabel>(progress, "FramesValue");
    QElapsedTimer exporting;
    exporting.start();
    // Both conditions are needed: the time lets the export get under way, and the count proves
    // that frames were written.
    waitFor([&] { return exporting.elapsed() > 1500 && exported->text() != QStringLiteral("0"); }, "frames exported");
    shoot(progress, target, "orvanevideo-export-progress");
    QTest::mouseClick(control<QPushButton>(progress, "CancelButton"), Qt::LeftButton);
    // The dialog is accepted only after the export reports its end, not straight after the click
    // on Cancel.
    waitFor([&] { return progress->Ended(); }, "the export's end");
    progress->accept();
    archive->close();
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc, argv, "OrvaneVideo", videoWindows);
}
