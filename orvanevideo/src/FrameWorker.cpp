#include "FrameWorker.h"

#include <chrono>
#include <exception>

#include "orvane/ContentType.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace orvanevideo {

const char* const TFrameWorker::kConnecting = "Connecting to video source ....";

TFrameWorker::TFrameWorker(QObject* window, IFrameView* view, int readTimeoutMs)
    : m_window(window), m_view(view), m_readTimeoutMs(readTimeoutMs)
{
}

TFrameWorker::~TFrameWorker()
{
    // Owners wait for finished() first; this only guards against a thread object outliving its run.
    RequestStop();
    wait();
    orvane::qt::AcceptQueuedCall();
}

void TFrameWorker::SetCredentials(std::string login, std::string password)
{
    m_login = std::move(login);
    m_password = std::move(password);
}

void TFrameWorker::RequestStop()
{
    {
        const std::lock_guard lock(m_pauseMutex);
        m_stop.store(true);
    }
    m_pauseWake.notify_all();
}

void TFrameWorker::run()
{
    // Whoever frees this object after wait() reads what the thread left, finished() and the
    // owners' queued notices of it included; QThread's own end-of-run handshake lives inside Qt.
    // Connected here, after the owners, so it runs last among them.
    connect(this, &QThread::finished, this, &TFrameWorker::PublishEnd,
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
    Execute();
}

void TFrameWorker::PublishEnd()
{
    orvane::qt::PublishForQueuedCall();
}

void TFrameWorker::Execute()
{
    orvane::RequestSettings settings;
    settings.ReadTimeoutMs = m_readTimeoutMs;
    settings.Login = m_login;
    settings.Password = m_password;
    orvane::HttpClient http(std::move(settings));

    m_statusText = kConnecting;
    try {
        ShowStatus();
    } catch (const std::exception&) {
        // The window is going; the stop flag ends the loop below.
    }
    while (!m_stop.load()) {
        try {
            m_response.Body.clear();
            http.Get(RequestUrl(), m_response);
            m_statusText = DoneStatus(m_response.Body.size());
            if (orvane::IsJpegResponse(m_response.ContentType)) {
                ShowFrame();
                FrameShown();
            } else {
                ReportFailure(std::string(kConnecting) + " Failed! ContentType = " +
                              m_response.ContentType + ".");
                Pause();
            }
        } catch (const std::exception& error) {
            ReportFailure(std::string(kConnecting) + " Failed! " + error.what());
            Pause();
        }
        QThread::yieldCurrentThread();
    }
    // Frames can be large; do not keep the last one while the ended thread object waits to go.
    m_response = orvane::ServerResponse{};
}

void TFrameWorker::ShowStatus()
{
    const QString text = orvane::qt::fromAnsi(m_statusText);
    orvane::qt::runOnUiThreadAndWait(m_window, [&] { m_view->ShowStatusText(text); });
}

void TFrameWorker::ShowFrame()
{
    // The whole picture is decoded here, on the UI thread, while the worker waits: a damaged body
    // fails this pass and the previous frame stays.
    orvane::qt::runOnUiThreadAndWait(m_window, [&] {
        const QImage picture = m_decoder.Decode(m_response.Body, m_view->PictureArea());
        m_view->ShowPicture(picture);
        m_view->ShowStatusText(orvane::qt::fromAnsi(m_statusText));
    });
}

void TFrameWorker::ReportFailure(const std::string& text)
{
    m_statusText = text;
    try {
        ShowStatus();
    } catch (const std::exception&) {
        // Nothing left to report to; the next pass sees the stop flag.
    }
}

void TFrameWorker::Pause()
{
    std::unique_lock lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, std::chrono::milliseconds(kFailurePauseMs), [this] { return m_stop.load(); });
}

} // namespace orvanevideo
