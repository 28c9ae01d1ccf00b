#pragma once
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "orvane/HttpClient.h"

class TCaptureForm;

// The capture window's polling worker: a new client per request, each response handed to the
// window on the UI thread by a synchronous call, then a 40 ms pause. A failure of the request or
// of the hand-over (an error raised on the UI thread comes back here) puts the failure text into
// the window's status bar and ends the worker. It starts on construction; the window must
// outlive it (the window waits for it, serving hand-overs, before it goes).
class TCaptureThread final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCaptureThread)

public:
    explicit TCaptureThread(TCaptureForm* form);
    ~TCaptureThread() override;

    // Asks the worker to stop at the top of its next cycle (a pause under way ends at once).
    void Stop();
    bool StopRequested() const { return m_stop.load(); }
    // Time spent in the pauses so far, as slept (for measuring the cycle without them).
    std::chrono::nanoseconds PausedTime() const { return std::chrono::nanoseconds(m_pausedNs.load()); }

protected:
    void run() override;

private:
    void Execute();
    // Runs on the worker as finished() is emitted: publishes the end of the run.
    void PublishEnd();
    // Runs on the UI thread while the worker waits.
    void ShowResponse(const orvane::ServerResponse& response);
    void Pause();

    TCaptureForm* Form;
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_pausedNs{0};
    std::mutex m_pauseMutex;
    std::condition_variable m_wake;
};
