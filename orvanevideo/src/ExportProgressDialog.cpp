/*
 * Shows a running export's figures and steers how its window may close. The owner feeds it through
 * ShowFile and ShowProgress, while a timer refreshes the elapsed time by itself. A cancel only
 * emits cancelRequested; the owner must call ShowEnd once the export is over, because until then
 * reject() keeps the dialog open.
 */
#include "ExportProgressDialog.h"

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanevideo {

namespace {

constexpr int kTickMs = 250;

QString elapsedText(qint64 ms)
{
    // Part seconds are cut off: 3725900 ms becomes 3725 s and reads 01:02:05. Two digits are a
    // minimum width, so 100 hours show as 100 and do not wrap.
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TExportProgressDialog::TExportProgressDialog(QWidget* parent, const QString& filePath) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportProgressDialog"));
    setWindowTitle(QStringLiteral("Export range"));
    auto* layout = new QVBoxLayout(this);
    FileLabel = new QLabel(QDir::toNativeSeparators(filePath), this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FileLabel->setWordWrap(true);
    layout->addWidget(FileLabel);

    auto* form = new QFormLayout;
    FramesValue = valueLabel(this, "FramesValue");
    MegabytesValue = valueLabel(this, "MegabytesValue");
    RateValue = valueLabel(this, "RateValue");
    ElapsedValue = valueLabel(this, "ElapsedValue");
    form->addRow(QStringLiteral("Frames:"), FramesValue);
    form->addRow(QStringLiteral("Megabytes:"), MegabytesValue);
    form->addRow(QStringLiteral("Frames per second:"), RateValue);
    form->addRow(QStringLiteral("Elapsed:"), ElapsedValue);
    layout->addLayout(form);

    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
    ResultLabel->setWordWrap(true);
    layout->addWidget(ResultLabel);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(CancelButton, 0, Qt::AlignRight);
    // One button serves both phases: it cancels through reject() while the export runs and accepts
    // after ShowEnd.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (m_ended)
            accept();
        else
            reject();
    });

    // Replaces the label's initial "0" at once, not at the first tick. The clock counts from the
    // dialog's construction, not from the first frame.
    ElapsedValue->setText(elapsedText(0));
    m_clock.start();
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &TExportProgressDialog::ShowElapsed);
    m_tick.start();
    setMinimumWidth(420);
}

void TExportProgressDialog::ShowElapsed()
{
    ElapsedValue->setText(elapsedText(m_clock.elapsed()));
}

void TExportProgressDialog::ShowFile(const QString& filePath)
{
    FileLabel->setText(QDir::toNativeSeparators(filePath));
}

void TExportProgressDialog::ShowProgress(const orvane::media::ExportProgress& progress)
{
    const QLocale locale;
    FramesValue->setText(locale.toString(static_cast<qlonglong>(progress.frames)));
    // A megabyte is 1024 * 1024 bytes here, so 1572864 bytes show as 1.5 with the locale's decimal
    // sign.
    MegabytesValue->setText(locale.toString(static_cast<double>(progress.bytes) / (1024.0 * 1024.0), 'f', 1));
    RateValue->setText(locale.toString(progress.framesPerSecond, 'f', 1));
}

void TExportProgressDialog::ShowEnd(const QString& text)
{
    // From here on reject() really closes the dialog.
    m_ended = true;
    m_tick.stop();
    // One last reading after the timer stops, as the last tick may be up to 250 ms old.
    ShowElapsed();
    ResultLabel->setText(text);
    CancelButton->setText(QStringLiteral("Close"));
    // A cancel has disabled the button; without this, Close could not be clicked after one.
    CancelButton->setEnabled(true);
}

// Esc and the window's close button arrive here too, so overriding it covers every way to cancel.
// m_cancelling lets the request go out just once, however often the user tries.
void TExportProgressDialog::reject()
{
    if (m_ended) {
        QDialog::reject();
        return;
    }
    // The file is closed, hashed and described by the export itself: wait for it.
    if (!m_cancelling) {
        m_cancelling = true;
        CancelButton->setEnabled(false);
        ResultLabel->setText(QStringLiteral("Cancelling..."));
        emit cancelRequested();
    }
}

QString ExportEndText(const orvane::media::RecordingSummary& summary)
{
    using orvane::media::EndReason;
    const QString frames = QStringLiteral("%1 frames").arg(summary.frames);
    // Only the disk-full and failed endings carry the summary's errorText; the others have fixed
    // wording.
    switch (summary.reason) {
    case EndReason::ServerStopped:
        return QStringLiteral("Finished: %1, the server has no more pictures of this range.").arg(frames);
    case EndReason::Stopped:
        return QStringLiteral("Finished: %1.").arg(frames);
    case EndReason::Cancelled:
        return QStringLiteral("Cancelled: %1 exported; the file is complete.").arg(frames);
    case EndReason::DiskFull:
    case EndReason::Failed:
        return QStringLiteral("Stopped after %1: %2").arg(frames, QString::fromStdString(summary.errorText));
    }
    // Reached only by a reason outside the listed ones, which then shows the bare frame count.
    return frames;
}

} // namespace orvanevideo
