#include "FrameWorker.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

#include "orvane/ContentType.h"
#include "orvane/HttpClient.h"
#include "orvane/jpeg/FrameDecoder.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace orvanevideo {

const char* const TFrameWorker::kConnecting = "Connecting to video source ....";

// What one lane of the loop owns: the status of its cycle, its response buffer and its decoder.
struct TFrameWorker::Lane {
    std::string statusText;
    orvane::ServerResponse response;
    orvane::jpeg::FrameDecoder decoder;
};

// Everything the threads touch, owned by the thread's body so that it outlives the run.
//
// Cycles are numbered in the order their lanes claim the connection. A cycle holds the connection
// from its request until its frame's header has been read when decoding ahead, else to its end;
// it waits for the cycles before it to be shown (the show turn), and holds the show turn through
// its hand-over or a failure's pause to its end. A failing cycle bars new requests from the moment
// it knows of its failure to the end of its pause. The second lane claims a cycle only while
// decoding ahead is on: once a cycle after the last failure has shown its frame, and while fewer
// polling loops run than the machine has cores (more loops keep the cores busy on their own).
struct TFrameWorker::Loop {
    QObject* window;
    IFrameView* view;
    std::shared_ptr<const orvane::qt::SharedSize> area;
    orvane::RequestSettings settings;
    NextUrl nextUrl;
    DoneStatus doneStatus;
    int lanes = 1;

    std::atomic<std::int32_t> framesShown{0}; // also the frame asked for next while playing
    std::atomic<bool> paused{false};
    std::atomic<int> pendingStep{0}; // a step asked for while paused, not yet taken
    std::atomic<std::uint64_t> shownBefore{0};  // the cycle of the last frame shown, plus one
    std::atomic<std::uint64_t> failedBefore{0}; // the last failed cycle, plus one
    std::atomic<int> failuresUnderWay{0};       // cycles between knowing of their failure and its end
    std::atomic<bool> connectionBusy{false};
    std::uint64_t nextCycle = 0; // read and written only by the lane holding the connection
    std::atomic<std::uint64_t> showTurn{0};
    std::vector<std::unique_ptr<Lane>> laneState;

    void run(orvane::qt::WorkerControl& control);
    void runLane(orvane::qt::WorkerControl& control, orvane::HttpClient& http, Lane& lane, bool second);
    bool decodingAhead() const;
    // Takes the connection for the next cycle; false when a stop came first.
    bool claimConnection(orvane::qt::WorkerControl& control, bool second, std::uint64_t& cycle);
    // Waits for the cycles before `cycle` to be shown; false when a stop came first.
    bool awaitShowTurn(orvane::qt::WorkerControl& control, std::uint64_t cycle);
    void showStatus(const std::string& text);
    void showFrame(Lane& lane, const QImage& picture, std::int32_t frame);
    void reportFailure(const orvane::qt::WorkerControl& control, Lane& lane, const std::string& text);
};

namespace {

std::atomic<int> g_runningLoops{0};

class RunningLoop final {
public:
    RunningLoop() { ++g_runningLoops; }
    ~RunningLoop() { --g_runningLoops; }
    RunningLoop(const RunningLoop&) = delete;
    RunningLoop& operator=(const RunningLoop&) = delete;
};

} // namespace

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

void TFrameWorker::SetPaused(bool paused)
{
    if (!m_loop)
        return;
    m_loop->paused = paused;
    if (!paused)
        m_loop->pendingStep = 0;
    wakeBody();
}

bool TFrameWorker::Paused() const
{
    return m_loop && m_loop->paused.load();
}

void TFrameWorker::Step(int delta)
{
    if (!m_loop || !m_loop->paused.load())
        return;
    m_loop->pendingStep += delta;
    wakeBody();
}

void TFrameWorker::StartPolling(NextUrl nextUrl, DoneStatus doneStatus, Pipeline pipeline)
{
    auto loop = std::make_shared<Loop>();
    m_loop = loop;
    loop->window = m_window;
    loop->view = m_view;
    loop->area = m_area;
    loop->settings.ReadTimeoutMs = m_readTimeoutMs;
    loop->settings.Login = m_login;
    loop->settings.Password = m_password;
    loop->nextUrl = std::move(nextUrl);
    loop->doneStatus = std::move(doneStatus);
    // A second lane pays only where there is a second core to decode on.
    loop->lanes = pipeline == Pipeline::DecodeAhead && std::thread::hardware_concurrency() > 1 ? 2 : 1;
    for (int i = 0; i < loop->lanes; ++i)
        loop->laneState.push_back(std::make_unique<Lane>());
    setBody([loop](orvane::qt::WorkerControl& control) { loop->run(control); });
    start();
}

void TFrameWorker::Loop::run(orvane::qt::WorkerControl& control)
{
    const RunningLoop running;
    orvane::HttpClient http(settings);
    const orvane::qt::WorkerControl::Connection connection(control, http);

    try {
        showStatus(kConnecting);
    } catch (const std::exception&) {
        // The window is going; the stop flag ends the loop below.
    }
    {
        // The second lane ends on the same stop flag; it is joined before the client goes.
        std::jthread second;
        if (lanes > 1)
            second = std::jthread([&] { runLane(control, http, *laneState[1], true); });
        runLane(control, http, *laneState[0], false);
    }
    // Frames can be large; do not keep the last ones while the ended thread object waits to go.
    laneState.clear();
}

bool TFrameWorker::Loop::decodingAhead() const
{
    static const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return lanes > 1 && shownBefore.load() > failedBefore.load() && g_runningLoops.load() < cores;
}

bool TFrameWorker::Loop::claimConnection(orvane::qt::WorkerControl& control, bool second, std::uint64_t& cycle)
{
    for (;;) {
        control.waitUntil([&] {
            return !connectionBusy.load() && failuresUnderWay.load() == 0 && (!second || decodingAhead());
        });
        if (control.stopRequested())
            return false;
        bool expected = false;
        if (connectionBusy.compare_exchange_strong(expected, true)) {
            cycle = nextCycle++;
            return true;
        }
    }
}

bool TFrameWorker::Loop::awaitShowTurn(orvane::qt::WorkerControl& control, std::uint64_t cycle)
{
    control.waitUntil([&] { return showTurn.load() == cycle; });
    // A cycle whose turn has come runs to its end, stop or not, as a single worker's would.
    return showTurn.load() == cycle;
}

void TFrameWorker::Loop::runLane(orvane::qt::WorkerControl& control, orvane::HttpClient& http, Lane& lane,
                                 bool second)
{
    std::uint64_t cycle = 0;
    while (claimConnection(control, second, cycle)) {
        bool holdsConnection = true;
        const auto releaseConnection = [&] {
            if (!holdsConnection)
                return;
            holdsConnection = false;
            connectionBusy = false;
            control.wake();
        };
        std::int32_t frame = framesShown;
        while (paused && !control.stopRequested()) {
            control.waitUntil([this] { return !paused || pendingStep != 0; });
            const int step = pendingStep.exchange(0);
            if (!paused) {
                frame = framesShown;
                break;
            }
            if (step == 0)
                continue;
            // From the frame on show, the one before or after it.
            const std::int64_t wanted = static_cast<std::int64_t>(framesShown) - 1 + step;
            frame = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(wanted, 0, std::numeric_limits<std::int32_t>::max() - 1));
            break;
        }
        if (control.stopRequested())
            break;

        std::string failure;
        try {
            lane.response.Body.clear();
            http.Get(nextUrl(frame), lane.response);
            lane.statusText = doneStatus(lane.response.Body.size(), frame);
            if (orvane::IsJpegResponse(lane.response.ContentType)) {
                if (decodingAhead()) {
                    // A body without a readable header fails before the next request goes out.
                    lane.decoder.checkHeader(lane.response.Body);
                    releaseConnection();
                }
                // Decoded here, for the size the view has now: a damaged body fails this pass
                // and the previous frame stays.
                const QImage picture =
                    lane.decoder.decode(lane.response.Body, area->load(), orvane::jpeg::FrameDecoder::Fit::Exact);
                if (!awaitShowTurn(control, cycle))
                    break;
                // Frames decoded ahead are numbered as they are shown; one at a time they keep
                // the number they were asked for.
                const std::int32_t shown = holdsConnection ? frame : framesShown.load();
                showFrame(lane, picture, shown);
                if (shown < std::numeric_limits<std::int32_t>::max())
                    framesShown = shown + 1;
                shownBefore = cycle + 1;
            } else {
                failure = std::string(kConnecting) + " Failed! ContentType = " + lane.response.ContentType + ".";
            }
        } catch (const std::exception& error) {
            failure = std::string(kConnecting) + " Failed! " + error.what();
        }
        const bool failed = !failure.empty();
        if (failed) {
            ++failuresUnderWay;
            std::uint64_t last = failedBefore.load();
            while (last < cycle + 1 && !failedBefore.compare_exchange_weak(last, cycle + 1)) {
            }
            if (!awaitShowTurn(control, cycle))
                break;
            reportFailure(control, lane, failure);
            control.pause(std::chrono::milliseconds(kFailurePauseMs));
        }
        showTurn = cycle + 1;
        if (failed)
            --failuresUnderWay;
        if (holdsConnection)
            connectionBusy = false;
        control.wake();
        QThread::yieldCurrentThread();
    }
}

void TFrameWorker::Loop::showStatus(const std::string& statusText)
{
    const QString text = orvane::qt::fromAnsi(statusText);
    orvane::qt::runOnUiThreadAndWait(window, [&] { view->ShowStatusText(text); });
}

void TFrameWorker::Loop::showFrame(Lane& lane, const QImage& picture, std::int32_t frame)
{
    // The UI thread only swaps the finished picture in; the view may keep the received bytes
    // and hand back an older buffer, which the next response then fills.
    const QString text = orvane::qt::fromAnsi(lane.statusText);
    orvane::qt::runOnUiThreadAndWait(window, [&] {
        view->ShowFrame(picture, lane.response.Body, frame);
        view->ShowStatusText(text);
    });
}

void TFrameWorker::Loop::reportFailure(const orvane::qt::WorkerControl& control, Lane& lane, const std::string& text)
{
    // A stopped worker's last request was aborted on purpose: nothing to tell anyone.
    if (control.stopRequested())
        return;
    lane.statusText = text;
    try {
        showStatus(lane.statusText);
    } catch (const std::exception&) {
        // Nothing left to report to; the next pass sees the stop flag.
    }
}

} // namespace orvanevideo
