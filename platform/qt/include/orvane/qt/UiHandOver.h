#pragma once
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <exception>
#include <utility>

#include "orvane/Error.h"

namespace orvane::qt {

namespace detail {

// Qt orders a queued call after its posting, and a blocking call's return after the call, with
// its own primitives inside its library. Our hand-overs state the same order once more in our
// own code, so the order does not rest on how Qt is built and a race checker sees it too.
inline std::atomic<unsigned>& handOverFence()
{
    static std::atomic<unsigned> fence{0};
    return fence;
}

} // namespace detail

// On the posting thread, after writing what a queued call will read and before posting it.
inline void publishForQueuedCall()
{
    detail::handOverFence().fetch_add(1, std::memory_order_release);
}

// First thing in the body of a queued call, before it reads anything the poster left (its
// captures included).
inline void acceptQueuedCall()
{
    (void)detail::handOverFence().load(std::memory_order_acquire);
}

namespace detail {

// A queued call's functor: Qt moves it into the posted event, and the last of those moves
// publishes it; the call accepts before it reads its captures, and so does its destruction,
// which on the receiver's thread may come without a call (dropped with its receiver).
template <class F>
class QueuedCall {
public:
    explicit QueuedCall(F f) : m_f(std::move(f)) {}
    QueuedCall(QueuedCall&& other) noexcept : m_f(std::move(other.m_f)) { publishForQueuedCall(); }
    QueuedCall(const QueuedCall&) = delete;
    QueuedCall& operator=(const QueuedCall&) = delete;
    QueuedCall& operator=(QueuedCall&&) = delete;
    ~QueuedCall() { acceptQueuedCall(); }

    void operator()()
    {
        acceptQueuedCall();
        m_f();
    }

private:
    F m_f;
};

} // namespace detail

// Queues `call` to run on the thread that owns `receiver` (dropped with the receiver if it goes
// first). False when it could not be posted.
template <class F>
bool postToThreadOf(QObject* receiver, F call)
{
    return QMetaObject::invokeMethod(receiver, detail::QueuedCall<F>(std::move(call)), Qt::QueuedConnection);
}

// The synchronous hand-over of a worker: runs `step` on the thread that owns `window` and waits
// until it has returned. An exception thrown by the step is carried back and rethrown on the
// worker, so a failure on the UI thread counts as a failure of the worker's cycle.
// Safe only when the UI thread never blocks on this worker without serving events (a window
// that waits for its worker runs a local event loop meanwhile).
// Throws Error when the window went away before the step could run.
// The call is queued and the worker waits on a condition of its own rather than on Qt's blocking
// connection: the queued call owns everything it touches, so nothing of it is freed by the worker
// while the UI thread may still be reading it.
template <class Step>
void runOnUiThreadAndWait(QObject* window, Step&& step)
{
    if (QThread::currentThread() == window->thread()) {
        std::forward<Step>(step)();
        return;
    }
    struct HandOver {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ran = false;
        std::exception_ptr error;
    };
    // Marks the hand-over finished when the queued call goes, whether it ran or was dropped with
    // its window.
    struct Finisher {
        std::shared_ptr<HandOver> state;
        explicit Finisher(std::shared_ptr<HandOver> s) : state(std::move(s)) {}
        Finisher(Finisher&&) noexcept = default;
        Finisher(const Finisher&) = delete;
        Finisher& operator=(const Finisher&) = delete;
        Finisher& operator=(Finisher&&) = delete;
        ~Finisher()
        {
            if (!state)
                return;
            {
                const std::lock_guard lock(state->mutex);
                state->finished = true;
            }
            state->done.notify_all();
        }
    };
    auto state = std::make_shared<HandOver>();
    auto* stepPointer = &step;
    const bool posted = postToThreadOf(
        window,
        [finisher = Finisher(state), stepPointer] {
            HandOver& handOver = *finisher.state;
            std::exception_ptr error;
            try {
                (*stepPointer)();
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard lock(handOver.mutex);
            handOver.ran = true;
            handOver.error = error;
        });
    std::exception_ptr error;
    bool ran = false;
    if (posted) {
        std::unique_lock lock(state->mutex);
        state->done.wait(lock, [&] { return state->finished; });
        ran = state->ran;
        // The failure is the worker's alone from here: the state may end on the UI thread.
        error = std::move(state->error);
        state->error = nullptr;
    }
    if (!ran)
        throw Error("The window is closed");
    if (error)
        std::rethrow_exception(error);
}

} // namespace orvane::qt
