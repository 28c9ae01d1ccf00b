/*
 * Shows one realtime source live, with a single worker for the whole life of the window.
 * FormCreate makes that worker and ties the recorder to its tap, but nothing runs until SetSource
 * has passed on credentials and address. Pictures then arrive through ShowFrame. Closing ends the
 * recording and asks the worker to stop; the window is deleted at once if the worker is idle, else
 * from ThreadFinished.
 */
#include "UCaptureForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ArchiveUrls.h"
#include "FrameActions.h"
#include "RecordAction.h"
#include "VideoFrame.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/WindowsFonts.h"
#include "orvane/qt/UiHandOver.h"

namespace orvanevideo {

TVideoCaptureThread::TVideoCaptureThread(TCaptureForm* form, std::shared_ptr<const orvane::qt::SharedSize> area)
    : TLiveWorker(form, form, std::move(area), kReadTimeoutMs)
{
}

void TVideoCaptureThread::Start(std::string url)
{
    StartLive(std::move(url));
}

TCaptureForm::TCaptureForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
    FormCreate();
}

TCaptureForm::~TCaptureForm()
{
    // Keeps ThreadFinished, which may run while the wait serves events, from queueing a second
    // deletion.
    m_destroying = true;
    orvane::qt::stopAndWaitServingEvents({m_thread});
}

void TCaptureForm::FormCreate()
{
    setObjectName(QStringLiteral("CaptureForm"));
    setWindowTitle(QStringLiteral("CaptureForm"));
    QFont font = orvane::qt::WindowsFont(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    resize(392, 334);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    VideoFrame = new TVideoFrame(this);
    VideoFrame->setObjectName(QStringLiteral("VideoFrame"));
    VideoFrame->setAccessibleName(QStringLiteral("Video"));
    layout->addWidget(VideoFrame, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    m_actions = new TFrameActions(this, VideoFrame, true, [this] {
        // Evaluated when called, because SetSource fills in m_name only after this object is made.
        return TFrameActions::FileName(m_name, VideoFrame->FrameTime());
    });

    // Has to exist before the record action below, which takes the worker's tap.
    m_thread = new TVideoCaptureThread(this, VideoFrame->Area());
    m_thread->setParent(this);
    m_record = new TRecordAction(this, VideoFrame, m_thread->Tap());
    connect(m_thread, &QThread::finished, this, &TCaptureForm::ThreadFinished);
}

void TCaptureForm::SetSource(const TTandrilSource& source)
{
    m_name = orvane::qt::fromAnsi(source.Name);
    setWindowTitle(m_name);
    // The recorder and the worker get their data before Start, so the first picture already finds
    // both prepared.
    m_record->SetSource(source);
    m_thread->SetCredentials(source.Login, source.Password);
    std::string url;
    try {
        url = LiveFrameURL(source);
    } catch (const std::exception& error) {
        // Without an address the worker would only fail; say why instead.
        ShowStatusText(QString::fromLatin1(TFrameWorker::kConnecting) + QStringLiteral(" Failed! ") +
                       orvane::qt::fromAnsi(error.what()));
        // The worker was never started, so closing such a window takes the direct deletion in
        // FormClose.
        return;
    }
    m_thread->Start(std::move(url));
}

void TCaptureForm::ShowStatusText(const QString& text)
{
    StatusBar->showMessage(text);
}

void TCaptureForm::ShowFrame(const QImage& picture, std::string& bytes, std::int32_t /*frame*/)
{
    VideoFrame->SetFrame(picture, bytes);
    ++m_framesShown;
}

void TCaptureForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TCaptureForm::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Ended first, so the recording does not wait for the worker, which may still be in a request.
    m_record->Stop();
    m_thread->stop();
    // A worker that never ran or has already ended sends no further finished signal, so nothing
    // else would delete the window.
    if (!m_thread->isRunning())
        deleteLater();
}

// Also runs when the worker ends by itself; the window then stays until the user closes it.
void TCaptureForm::ThreadFinished()
{
    // The window was closed and its worker has now ended: nothing will touch it again.
    if (m_closed && !m_destroying)
        deleteLater();
}

} // namespace orvanevideo
