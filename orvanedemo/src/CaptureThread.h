#pragma once
#include <chrono>

#include "orvane/HttpClient.h"
#include "orvane/qt/Worker.h"

class TCaptureForm;

// The capture window's polling worker: a new client per request, each response handed to the
// window on the UI thread by a synchronous call, then a 40 ms pause. A failure of the request or
// of the hand-over (an error raised on the UI thread comes back here) puts the failure text into
// the window's status bar and ends the worker. It starts on construction; the window must
// outlive it (the window waits for it, serving hand-overs, before it goes). A stop aborts the
// request under way and ends the worker without a failure text.
class TCaptureThread final : public orvane::qt::Worker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCaptureThread)

public:
    explicit TCaptureThread(TCaptureForm* form);

    // Asks the worker to stop at once (a request or pause under way ends).
    void Stop() { requestStop(); }
    bool StopRequested() const { return stopRequested(); }
    // Time spent in the pauses so far, as slept (for measuring the cycle without them).
    std::chrono::nanoseconds PausedTime() const { return control().pausedTime(); }

private:
    static void Execute(TCaptureForm* form, orvane::qt::WorkerControl& control);
    // Runs on the UI thread while the worker waits.
    static void ShowResponse(TCaptureForm* form, const orvane::ServerResponse& response);

    TCaptureForm* Form;
};
