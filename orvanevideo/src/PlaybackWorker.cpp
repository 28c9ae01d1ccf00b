#include "PlaybackWorker.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>

#include "orvane/ContentType.h"
#include "orvane/jpeg/FrameDecoder.h"

namespace orvanevideo {

// Everything the thread touches, owned by the worker's body so that it outlives the run; the
// operator's pause and steps reach it through the two atomics.
struct TPlaybackWorker::Loop {
    Reporter reporter;
    orvane::RequestSettings settings;
    std::string address;
    std::atomic<bool> paused{false};
    std::atomic<int> pendingStep{0}; // a step asked for while paused, not yet taken

    Loop(Reporter r, orvane::RequestSettings s, std::string a)
        : reporter(std::move(r)), settings(std::move(s)), address(std::move(a))
    {
    }

    void run(orvane::qt::WorkerControl& control);
    // The frame to ask for next, after any pause; false when a stop came first.
    bool nextRequest(orvane::qt::WorkerControl& control, std::int32_t framesShown, std::int32_t& frame);
};

void TPlaybackWorker::SetPaused(bool paused)
{
    if (!m_loop)
        return;
    m_loop->paused = paused;
    if (!paused)
        m_loop->pendingStep = 0;
    wakeBody();
}

bool TPlaybackWorker::Paused() const
{
    return m_loop && m_loop->paused.load();
}

void TPlaybackWorker::Step(int delta)
{
    if (!m_loop || !m_loop->paused.load())
        return;
    m_loop->pendingStep += delta;
    wakeBody();
}

void TPlaybackWorker::StartPlayback(std::string address)
{
    m_loop = std::make_shared<Loop>(reporter(), requestSettings(), std::move(address));
    setBody([loop = m_loop](orvane::qt::WorkerControl& control) { loop->run(control); });
    start();
}

bool TPlaybackWorker::Loop::nextRequest(orvane::qt::WorkerControl& control, std::int32_t framesShown,
                                        std::int32_t& frame)
{
    frame = framesShown;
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
    return !control.stopRequested();
}

void TPlaybackWorker::Loop::run(orvane::qt::WorkerControl& control)
{
    const Running running;
    orvane::HttpClient http(settings);
    const orvane::qt::WorkerControl::Connection connection(control, http);
    reporter.showConnecting();

    orvane::ServerResponse response;
    orvane::jpeg::FrameDecoder decoder;
    std::string url;
    std::string text;
    std::int32_t framesShown = 0; // also the frame asked for next while playing
    std::int32_t frame = 0;
    while (nextRequest(control, framesShown, frame)) {
        bool failed = false;
        try {
            url.assign(address);
            url += std::to_string(frame);
            response.Body.clear();
            http.Get(url, response);
            if (orvane::IsJpegResponse(response.ContentType)) {
                // Decoded here, for the size the view has now: a damaged body fails this pass
                // and the previous frame stays.
                const QImage picture =
                    decoder.decode(response.Body, reporter.area(), orvane::jpeg::FrameDecoder::Fit::Exact);
                composeDone(text, response.Body.size());
                text += " Frame ";
                text += std::to_string(frame);
                text += '.';
                reporter.showFrame(picture, response.Body, text, frame);
                framesShown = nextFrame(frame);
            } else {
                failed = true;
                text.assign(kConnecting);
                text += " Failed! ContentType = ";
                text += response.ContentType;
                text += '.';
            }
        } catch (const std::exception& error) {
            failed = true;
            text.assign(kConnecting);
            text += " Failed! ";
            text += error.what();
        }
        if (failed) {
            reporter.showFailure(control, text);
            control.pause(std::chrono::milliseconds(kFailurePauseMs));
        }
        QThread::yieldCurrentThread();
    }
}

} // namespace orvanevideo
