#pragma once
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <exception>
#include <utility>

#include "orvane/Error.h"

namespace orvane::qt {

// The synchronous hand-over of a worker: runs `step` on the thread that owns `window` and waits
// until it has returned. An exception thrown by the step is carried back and rethrown on the
// worker, so a failure on the UI thread counts as a failure of the worker's cycle.
// Safe only when the UI thread never blocks on this worker without serving events (a window
// that waits for its worker runs a local event loop meanwhile).
// Throws Error when the window went away before the step could run.
template <class Step>
void runOnUiThreadAndWait(QObject* window, Step&& step)
{
    if (QThread::currentThread() == window->thread()) {
        std::forward<Step>(step)();
        return;
    }
    std::exception_ptr error;
    bool ran = false;
    const bool posted = QMetaObject::invokeMethod(
        window,
        [&] {
            ran = true;
            try {
                step();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (!posted || !ran)
        throw Error("The window is closed");
    if (error)
        std::rethrow_exception(error);
}

} // namespace orvane::qt
