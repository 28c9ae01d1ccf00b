#pragma once
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <concepts>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include "orvane/Error.h"

namespace orvane::qt {

namespace detail {

// A queued call's functor, synchronised on its own: Qt moves it into the posted event on the
// posting thread and runs (or drops) it on the receiver's, ordering the two with primitives inside
// its own library that a race checker cannot see. Each move publishes this call alone (a release
// on the atomic that travels with it), and the call and its destruction acquire that same atomic
// before they touch the captures. Nothing else is ordered: a poster that writes what a call reads
// after posting it still races, and the checker says so.
template <class F>
class QueuedCall {
public:
    explicit QueuedCall(F f) : m_f(std::move(f)) { m_published.store(true, std::memory_order_release); }
    QueuedCall(QueuedCall&& other) noexcept : m_f(std::move(other.m_f))
    {
        m_published.store(true, std::memory_order_release);
    }
    // A copy (a thread pool's task must be copyable) acquires what the original published first.
    QueuedCall(const QueuedCall& other)
        requires std::copy_constructible<F>
        : m_f((void(other.m_published.load(std::memory_order_acquire)), other.m_f))
    {
        m_published.store(true, std::memory_order_release);
    }
    QueuedCall& operator=(const QueuedCall&) = delete;
    QueuedCall& operator=(QueuedCall&&) = delete;
    // On the receiver's thread when the call was dropped with its receiver.
    ~QueuedCall() { (void)m_published.load(std::memory_order_acquire); }

    void operator()()
    {
        (void)m_published.load(std::memory_order_acquire);
        m_f();
        // The poster's thread frees the call when the call ran before its posting returned (Qt
        // drops the last reference there): what the call read is released to that destruction.
        m_published.store(true, std::memory_order_release);
    }

private:
    F m_f;
    std::atomic<bool> m_published{false};
};

} // namespace detail

// Queues `call` to run on the thread that owns `receiver` (dropped with the receiver if it goes
// first). What the poster wrote before the call reaches the call; nothing written after does.
// False when it could not be posted. Any thread.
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
// while the UI thread may still be reading it. The call's own mutex orders what the step wrote
// before what the worker reads after the return, and the queued call orders what the worker
// wrote before what the step reads; one hand-over orders nothing for any other.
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
