#include "FrameWorker.h"

#include <QThread>

#include <exception>
#include <limits>

#include "orvane/ContentType.h"
#include "orvane/HttpClient.h"
#include "orvane/jpeg/FrameDecoder.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace orvanevideo {

const char* const TFrameWorker::kConnecting = "Connecting to video source ....";

// Everything the thread touches, owned by the thread's body so that it outlives the run.
struct TFrameWorker::Loop {
    QObject* window;
    IFrameView* view;
    std::shared_ptr<const orvane::qt::SharedSize> area;
    orvane::RequestSettings settings;
    NextUrl nextUrl;
    DoneStatus doneStatus;

    std::int32_t framesShown = 0;
    std::string statusText;
    orvane::ServerResponse response;
    orvane::jpeg::FrameDecoder decoder;

    void run(orvane::qt::WorkerControl& control);
    void showStatus();
    void showFrame(const QImage& picture);
    void reportFailure(const orvane::qt::WorkerControl& control, const std::string& text);
};

TFrameWorker::TFrameWorker(QObject* window, IFrameView* view, std::shared_ptr<const orvane::qt::SharedSize> area,
                           int readTimeoutMs)
    : m_window(window), m_view(view), m_area(std::move(area)), m_readTimeoutMs(readTimeoutMs)
{
}

void TFrameWorker::SetCredentials(std::string login, std::string password)
{
    m_login = std::move(login);
    m_password = std::move(password);
}

void TFrameWorker::StartPolling(NextUrl nextUrl, DoneStatus doneStatus)
{
    auto loop = std::make_shared<Loop>();
    loop->window = m_window;
    loop->view = m_view;
    loop->area = m_area;
    loop->settings.ReadTimeoutMs = m_readTimeoutMs;
    loop->settings.Login = m_login;
    loop->settings.Password = m_password;
    loop->nextUrl = std::move(nextUrl);
    loop->doneStatus = std::move(doneStatus);
    setBody([loop](orvane::qt::WorkerControl& control) { loop->run(control); });
    start();
}

void TFrameWorker::Loop::run(orvane::qt::WorkerControl& control)
{
    orvane::HttpClient http(settings);
    const orvane::qt::WorkerControl::Connection connection(control, http);

    statusText = kConnecting;
    try {
        showStatus();
    } catch (const std::exception&) {
        // The window is going; the stop flag ends the loop below.
    }
    while (!control.stopRequested()) {
        try {
            response.Body.clear();
            http.Get(nextUrl(framesShown), response);
            statusText = doneStatus(response.Body.size(), framesShown);
            if (orvane::IsJpegResponse(response.ContentType)) {
                // Decoded here, for the size the view has now: a damaged body fails this pass
                // and the previous frame stays.
                const QImage picture =
                    decoder.decode(response.Body, area->load(), orvane::jpeg::FrameDecoder::Fit::Exact);
                showFrame(picture);
                if (framesShown < std::numeric_limits<std::int32_t>::max())
                    ++framesShown;
            } else {
                reportFailure(control, std::string(kConnecting) + " Failed! ContentType = " +
                                           response.ContentType + ".");
                control.pause(std::chrono::milliseconds(kFailurePauseMs));
            }
        } catch (const std::exception& error) {
            reportFailure(control, std::string(kConnecting) + " Failed! " + error.what());
            control.pause(std::chrono::milliseconds(kFailurePauseMs));
        }
        QThread::yieldCurrentThread();
    }
    // Frames can be large; do not keep the last one while the ended thread object waits to go.
    response = orvane::ServerResponse{};
}

void TFrameWorker::Loop::showStatus()
{
    const QString text = orvane::qt::fromAnsi(statusText);
    orvane::qt::runOnUiThreadAndWait(window, [&] { view->ShowStatusText(text); });
}

void TFrameWorker::Loop::showFrame(const QImage& picture)
{
    // The UI thread only swaps the finished picture in; the view may keep the received bytes
    // and hand back an older buffer, which the next response then fills.
    const QString text = orvane::qt::fromAnsi(statusText);
    orvane::qt::runOnUiThreadAndWait(window, [&] {
        view->ShowFrame(picture, response.Body);
        view->ShowStatusText(text);
    });
}

void TFrameWorker::Loop::reportFailure(const orvane::qt::WorkerControl& control, const std::string& text)
{
    // A stopped worker's last request was aborted on purpose: nothing to tell anyone.
    if (control.stopRequested())
        return;
    statusText = text;
    try {
        showStatus();
    } catch (const std::exception&) {
        // Nothing left to report to; the next pass sees the stop flag.
    }
}

} // namespace orvanevideo
