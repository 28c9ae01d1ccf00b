#include "UCaptureForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ArchiveUrls.h"
#include "VideoFrame.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/WindowsFonts.h"
#include "orvane/qt/UiHandOver.h"

namespace orvanevideo {

TVideoCaptureThread::TVideoCaptureThread(TCaptureForm* form)
    : TFrameWorker(form, form, kReadTimeoutMs)
{
}

TVideoCaptureThread::~TVideoCaptureThread()
{
    RequestStop();
    wait();
    orvane::qt::AcceptQueuedCall();
}

std::string TVideoCaptureThread::DoneStatus(std::size_t bytes) const
{
    return std::string(kConnecting) + " Done! " + std::to_string(bytes) + " bytes recived.";
}

TCaptureForm::TCaptureForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
    FormCreate();
}

TCaptureForm::~TCaptureForm()
{
    m_destroying = true;
    StopWorkersAndWait({m_thread});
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

    m_thread = new TVideoCaptureThread(this);
    m_thread->setParent(this);
    connect(m_thread, &QThread::finished, this, &TCaptureForm::ThreadFinished);
}

void TCaptureForm::SetSource(const TTandrilSource& source)
{
    setWindowTitle(orvane::qt::fromAnsi(source.Name));
    m_thread->SetCredentials(source.Login, source.Password);
    try {
        m_thread->Url = LiveFrameURL(source);
    } catch (const std::exception& error) {
        // Without an address the worker would only fail; say why instead.
        ShowStatusText(QString::fromLatin1(TFrameWorker::kConnecting) + QStringLiteral(" Failed! ") +
                       orvane::qt::fromAnsi(error.what()));
        return;
    }
    m_thread->start();
}

void TCaptureForm::ShowStatusText(const QString& text)
{
    StatusBar->showMessage(text);
}

void TCaptureForm::ShowPicture(const QImage& picture)
{
    VideoFrame->SetPicture(picture);
    ++m_framesShown;
}

QSize TCaptureForm::PictureArea() const
{
    return VideoFrame->size() * VideoFrame->devicePixelRatio();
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
    m_thread->RequestStop();
    if (!m_thread->isRunning())
        deleteLater();
}

void TCaptureForm::ThreadFinished()
{
    // The window was closed and its worker has now ended: nothing will touch it again.
    if (m_closed && !m_destroying)
        deleteLater();
}

} // namespace orvanevideo
