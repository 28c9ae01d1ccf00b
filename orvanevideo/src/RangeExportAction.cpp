/*
 * Runs one range export at a time for a window. The action's trigger asks the range finder what to
 * export, a save dialog supplies the path and frame period, and Start gives the resulting job to a
 * worker thread wired to a progress dialog. The worker's outcome comes back through Exported or
 * Failed, and its finished signal then releases it, which ends the busy state. The dialogs delete
 * themselves on close, so they are held by guarded pointers and tested before use.
 */
#include "RangeExportAction.h"

#include <QAction>
#include <QDateTime>
#include <QMessageBox>

#include <utility>

#include "ExportFileDialog.h"
#include "ExportProgressDialog.h"
#include "RecordingFiles.h"
#include "VideoFrame.h"
#include "orvane/qt/AnsiText.h"

namespace orvanevideo {

TRangeExportAction::TRangeExportAction(QWidget* window, TVideoFrame* frame, RangeFinder range, JobMaker makeJob)
    : QObject(window), m_window(window), m_range(std::move(range)), m_makeJob(std::move(makeJob))
{
    m_action = new QAction(QStringLiteral("Export range..."), frame);
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // No key of the list or the fields is taken: it works anywhere in the window.
    m_action->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works only once the action is added to a widget; being the frame's child is not
    // enough.
    frame->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &TRangeExportAction::ExportRange);
}

TRangeExportAction::~TRangeExportAction()
{
    // Cancelled and waited for: its file is closed, hashed and described before the window goes.
    delete m_worker;
}

TExportFileDialog* TRangeExportAction::FileDialog() const
{
    return m_fileDialog;
}

TExportProgressDialog* TRangeExportAction::ProgressDialog() const
{
    return m_progress;
}

void TRangeExportAction::ExportRange()
{
    // Only a running export blocks a new one; a progress dialog left open after its export ended
    // does not.
    if (m_progress && !m_progress->Ended()) {
        m_progress->raise();
        m_progress->activateWindow();
        return;
    }
    if (m_fileDialog)
        return;
    const std::optional<Range> range = RangeToExport();
    if (!range) {
        ShowError(QStringLiteral("Select a range to export."));
        return;
    }
    // Archive times are wall-clock numbers of their own: shown as they stand, in no time zone.
    const QString name =
        RecordingFileName(orvane::qt::fromAnsi(range->source.Name), QDateTime::fromMSecsSinceEpoch(range->beginMs, Qt::UTC));
    auto* dialog = new TExportFileDialog(m_window, name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_fileDialog = dialog;
    // The range is copied into the handler: open() returns at once, so the local is gone by the
    // time the dialog is accepted.
    connect(dialog, &QDialog::accepted, this, [this, dialog, range = *range] {
        const QString path = dialog->FilePath();
        const int period = dialog->FramePeriodMs();
        if (!path.isEmpty())
            Start(range, path, period);
    });
    dialog->open();
}

void TRangeExportAction::Start(const Range& range, const QString& path, int periodMs)
{
    // Tested before anything is reset, so a refused call leaves the running export's dialog and
    // the last summary alone.
    if (m_worker)
        return;
    if (m_progress)
        m_progress->deleteLater();
    m_last.reset();
    auto* progress = new TExportProgressDialog(m_window, path);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress = progress;

    m_worker = new TExportWorker(m_makeJob(range, path, periodMs), this);
    connect(m_worker, &TExportWorker::progressed, progress, &TExportProgressDialog::ShowProgress);
    connect(m_worker, &TExportWorker::exported, this, &TRangeExportAction::Exported);
    connect(m_worker, &TExportWorker::failed, this, &TRangeExportAction::Failed);
    connect(progress, &TExportProgressDialog::cancelRequested, m_worker, &TExportWorker::Cancel);
    // The worker is still the signal's sender here, so its deletion is left to the event loop.
    connect(m_worker, &QThread::finished, this, [this, worker = m_worker] {
        worker->deleteLater();
        if (m_worker == worker)
            m_worker = nullptr;
    });
    progress->open();
    // Started last, with every connection made, so a quick export's signals are not missed.
    m_worker->start();
}

void TRangeExportAction::Exported(const orvane::media::RecordingSummary& summary)
{
    m_last = summary;
    if (m_progress) {
        // The writer never replaces a file: it may have numbered the name chosen.
        m_progress->ShowFile(QString::fromStdString(summary.file.string()));
        m_progress->ShowEnd(ExportEndText(summary));
    }
    using orvane::media::EndReason;
    // An export can end with a summary and still have failed; other end reasons appear only in the
    // progress dialog.
    if (summary.reason == EndReason::Failed || summary.reason == EndReason::DiskFull)
        ShowError(QString::fromStdString(summary.errorText));
}

void TRangeExportAction::Failed(const QString& text)
{
    if (m_progress)
        m_progress->ShowEnd(QStringLiteral("Failed: %1").arg(text));
    ShowError(text);
}

void TRangeExportAction::ShowError(const QString& text)
{
    // The progress dialog is window-modal, so while it exists the message belongs to it rather
    // than to the window it blocks.
    QWidget* parent = m_progress ? static_cast<QWidget*>(m_progress) : m_window;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Export range"), text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("ExportMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace orvanevideo
