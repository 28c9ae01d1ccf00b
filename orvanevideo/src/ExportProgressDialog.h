#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include "ExportWorker.h"

class QLabel;
class QPushButton;

namespace orvanevideo {

// The progress of one export: its file, frames, megabytes, frames per second and elapsed time,
// and Cancel. Cancel (or Esc, or closing the dialog) asks the export to stop and the dialog stays
// until its file is closed; then it tells how the export ended and the button closes it.
// UI thread only.
class TExportProgressDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExportProgressDialog)

public:
    TExportProgressDialog(QWidget* parent, const QString& filePath);

    void ShowFile(const QString& filePath);
    void ShowProgress(const orvane::media::ExportProgress& progress);
    // The export has ended: how, in one line; the button now closes the dialog.
    void ShowEnd(const QString& text);
    bool Ended() const { return m_ended; }

    void reject() override;

signals:
    void cancelRequested();

private:
    void ShowElapsed();

    QLabel* FileLabel = nullptr;
    QLabel* FramesValue = nullptr;
    QLabel* MegabytesValue = nullptr;
    QLabel* RateValue = nullptr;
    QLabel* ElapsedValue = nullptr;
    QLabel* ResultLabel = nullptr;
    QPushButton* CancelButton = nullptr;
    QElapsedTimer m_clock;
    QTimer m_tick;
    bool m_ended = false;
    bool m_cancelling = false;
};

// "Finished: ...", "Cancelled: ..." and the like: how an export ended, for its dialog.
QString ExportEndText(const orvane::media::RecordingSummary& summary);

} // namespace orvanevideo
