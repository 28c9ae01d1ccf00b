/*
 * Holds what frame workers share: request settings, status texts, a count of running workers and
 * the hand-over of results to the window. A worker's thread reports through a Reporter, whose
 * calls run the view's methods on the UI thread and block until they are done. That wait is what
 * lets the lambdas capture local variables by reference.
 */
#include "FrameWorker.h"

#include <atomic>
#include <exception>
#include <limits>
#include <thread>

#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace orvanevideo {

const char* const TFrameWorker::kConnecting = "Connecting to video source ....";

namespace {

std::atomic<int> g_running{0};

} // namespace

TFrameWorker::TFrameWorker(QObject* window, IFrameView* view, std::shared_ptr<const orvane::qt::SharedSize> area,
                           int readTimeoutMs)
    : m_window(window), m_view(view), m_area(std::move(area)), m_readTimeoutMs(readTimeoutMs)
{
}

// The strings have no lock, and requestSettings() reads them, so changing them while a running
// worker reads them would be a data race.
void TFrameWorker::SetCredentials(std::string login, std::string password)
{
    m_login = std::move(login);
    m_password = std::move(password);
}

// With 4 cores, 3 running workers give true and 4 give false. hardware_concurrency() may return 0
// when the number is unknown, and then the answer is false.
bool TFrameWorker::CoreToSpare()
{
    static const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return g_running.load() < cores;
}

TFrameWorker::Running::Running()
{
    ++g_running;
}

TFrameWorker::Running::~Running()
{
    --g_running;
}

orvane::RequestSettings TFrameWorker::requestSettings() const
{
    orvane::RequestSettings settings;
    settings.ReadTimeoutMs = m_readTimeoutMs;
    settings.Login = m_login;
    settings.Password = m_password;
    return settings;
}

// Adding 1 to 2147483647 would overflow a signed integer, which is undefined behaviour, so that
// number is returned again.
std::int32_t TFrameWorker::nextFrame(std::int32_t frame)
{
    return frame < std::numeric_limits<std::int32_t>::max() ? frame + 1 : frame;
}

void TFrameWorker::composeDone(std::string& text, std::size_t bytes)
{
    text.assign(kConnecting);
    text += " Done! ";
    text += std::to_string(bytes);
    text += " bytes recived.";
}

TFrameWorker::Reporter::Reporter(QObject* window, IFrameView* view, std::shared_ptr<const orvane::qt::SharedSize> area)
    : m_window(window), m_view(view), m_area(std::move(area))
{
}

void TFrameWorker::Reporter::showStatus(const std::string& text) const
{
    const QString line = orvane::qt::fromAnsi(text);
    orvane::qt::runOnUiThreadAndWait(m_window, [&] { m_view->ShowStatusText(line); });
}

void TFrameWorker::Reporter::showConnecting() const
{
    try {
        showStatus(kConnecting);
    } catch (const std::exception&) {
    }
}

void TFrameWorker::Reporter::showFrame(const QImage& picture, std::string& bytes, const std::string& status,
                                       std::int32_t frame) const
{
    // The text is made here, so the UI thread only swaps the finished picture in.
    const QString line = orvane::qt::fromAnsi(status);
    // Picture and text share one hand-over, which spares the worker a second wait for the UI
    // thread.
    orvane::qt::runOnUiThreadAndWait(m_window, [&] {
        m_view->ShowFrame(picture, bytes, frame);
        m_view->ShowStatusText(line);
    });
}

void TFrameWorker::Reporter::showFailure(const orvane::qt::WorkerControl& control, const std::string& text) const
{
    if (control.stopRequested())
        return;
    try {
        showStatus(text);
    } catch (const std::exception&) {
        // Nothing left to report to; the loop sees the stop flag next.
    }
}

} // namespace orvanevideo
