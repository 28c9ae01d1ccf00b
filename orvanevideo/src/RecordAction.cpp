#include "RecordAction.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMessageBox>

#include <exception>
#include <utility>

#include "FrameTap.h"
#include "LiveRecorder.h"
#include "RecordingFiles.h"
#include "VideoFrame.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace orvanevideo {

namespace {

constexpr int kMarkPeriodMs = 500;

QString lengthText(std::chrono::milliseconds length)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TRecordAction::TRecordAction(QWidget* window, TVideoFrame* frame, std::shared_ptr<TFrameTap> tap)
    : QObject(window), m_window(window), m_frame(frame), m_tap(std::move(tap)), m_folder(VideosFolder())
{
    m_action = new QAction(QStringLiteral("Record"), m_frame);
    m_action->setCheckable(true);
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_action->setShortcutContext(Qt::WindowShortcut);
    m_frame->addAction(m_action);
    connect(m_action, &QAction::toggled, this, &TRecordAction::Toggled);

    m_info.program = "OrvaneVideo";
    m_info.programVersion = ORVANE_VERSION;
    m_info.timing = orvane::media::Timing::ClientClock;

    m_markTimer.setInterval(kMarkPeriodMs);
    connect(&m_markTimer, &QTimer::timeout, this, &TRecordAction::ShowMark);
}

TRecordAction::~TRecordAction()
{
    // The picture and the action may be gone already (siblings go first): the file alone.
    CloseFile();
}

void TRecordAction::SetSource(const TTandrilSource& source)
{
    m_name = orvane::qt::fromAnsi(source.Name);
    m_info.displayName = m_name.toStdString();
    m_info.moniker = orvane::qt::fromAnsi(source.Moniker).toStdString();
    m_info.server = source.Host + ':' + source.Port;
}

void TRecordAction::Toggled(bool on)
{
    if (on)
        Start();
    else
        Stop();
}

void TRecordAction::SetChecked(bool on)
{
    const QSignalBlocker quiet(m_action);
    m_action->setChecked(on);
}

void TRecordAction::Start()
{
    if (m_recorder)
        return;
    SetChecked(true);
    if (m_name.isEmpty()) {
        SetChecked(false);
        ShowError(QStringLiteral("There is no video source to record."));
        return;
    }
    // The writer takes "<name> (2).mkv" when a recording of the same second has the name.
    const QString path = QDir(m_folder).filePath(RecordingFileName(m_name, QDateTime::currentDateTime()));
    try {
        // The writer reports its own end on its thread; the queued call is dropped if this object
        // goes first, and this object stops the recording (joining that thread) before it goes.
        const std::uint64_t recording = ++m_recordings;
        m_recorder = std::make_shared<TLiveRecorder>(
            path.toStdString(), m_info, orvane::media::WriterLimits{},
            [this, recording](const orvane::media::RecordingSummary& summary) {
                orvane::qt::postToThreadOf(this, [this, recording, summary] { EndedByItself(recording, summary); });
            });
    } catch (const std::exception& error) {
        SetChecked(false);
        ShowError(QString::fromStdString(error.what()));
        return;
    }
    m_filePath = QString::fromStdString(m_recorder->file().string());
    m_tap->attach(m_recorder);
    ShowMark();
    m_markTimer.start();
}

void TRecordAction::Stop()
{
    SetChecked(false);
    m_markTimer.stop();
    m_frame->SetRecordMark({});
    CloseFile();
}

void TRecordAction::CloseFile()
{
    if (!m_recorder)
        return;
    m_tap->attach(nullptr);
    // Writes what is queued and closes the file: the container, then its hash and description.
    m_recorder->stop();
    m_recorder.reset();
}

void TRecordAction::EndedByItself(std::uint64_t recording, const orvane::media::RecordingSummary& summary)
{
    if (!m_recorder || recording != m_recordings)
        return; // stopped meanwhile (and maybe started anew); that file was closed as it ended
    Stop();
    ShowError(QStringLiteral("Recording stopped: %1")
                  .arg(QString::fromStdString(summary.errorText.empty() ? std::string("the file could not be written")
                                                                        : summary.errorText)));
}

void TRecordAction::ShowMark()
{
    if (!m_recorder)
        return;
    const TLiveRecorder::Progress progress = m_recorder->progress();
    QString mark = QStringLiteral("REC %1").arg(lengthText(progress.length));
    // Frames the disk could not keep up with are never lost silently.
    if (progress.dropped > 0)
        mark += QStringLiteral(" \u00b7 %1 frames lost").arg(progress.dropped);
    m_frame->SetRecordMark(mark);
}

void TRecordAction::ShowError(const QString& text)
{
    // Not modal for the whole program: the live picture and the other windows go on.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Record"), text, QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("RecordMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace orvanevideo
