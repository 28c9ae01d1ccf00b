#pragma once
#include <QList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace orvane {
class HttpClient;
}

namespace orvane::qt {

// What a worker's body sees of its own thread: the stop flag, a pause that a stop cuts short, and
// the connection that an abort ends. stopRequested(), requestStop() and abortRequest() are for
// any thread; pause(), waitUntil() and Connection for the body's threads (its own and its
// companions', see CompanionThread).
class WorkerControl final {
public:
    WorkerControl() = default;
    WorkerControl(const WorkerControl&) = delete;
    WorkerControl& operator=(const WorkerControl&) = delete;

    bool stopRequested() const { return m_stop.load(); }
    // Raises the flag and wakes a pause; a request under way runs on.
    void requestStop();
    // The same, and ends the request under way at once (HttpClient::Cancel) and any the body
    // still starts, whatever the server is doing.
    void abortRequest();
    // When the first stop was asked for (the clock's epoch while none was).
    std::chrono::steady_clock::time_point stopRequestedAt() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_stopAt.load()));
    }
    // Sleeps for `duration` unless a stop comes first; false when stopped.
    bool pause(std::chrono::milliseconds duration);
    // Sleeps until `due` unless a stop comes first; false when stopped. For work on a fixed
    // schedule: a late wake-up does not push the next due time back.
    bool pauseUntil(std::chrono::steady_clock::time_point due);
    // Waits until `ready()` holds or a stop comes; whoever makes it hold calls wake() after.
    template <class Ready>
    void waitUntil(Ready ready)
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_stop.load() || ready(); });
    }
    // Any thread: wakes a waitUntil() to look at its condition again.
    void wake();
    // Time spent in pauses so far, as slept.
    std::chrono::nanoseconds pausedTime() const { return std::chrono::nanoseconds(m_pausedNs.load()); }

    // Names the client whose request a stop aborts while this object lives; a client made after
    // the stop is aborted at once. Create it after the client and let it go before the client.
    class Connection final {
    public:
        Connection(WorkerControl& control, HttpClient& client);
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

    private:
        WorkerControl& m_control;
    };

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::chrono::steady_clock::rep> m_stopAt{0};
    bool m_aborted = false; // under m_mutex
    std::atomic<std::int64_t> m_pausedNs{0};
    std::mutex m_mutex; // guards m_client and orders the pause's wake-up
    std::condition_variable m_wake;
    HttpClient* m_client = nullptr;
};

// The thread of a polling worker. It runs the body it is given with its WorkerControl. The body
// and what it captures belong to this object and are released only after the thread has ended,
// so a derived class that keeps everything its loop touches in the body needs no destructor:
// this one stops the worker and waits.
// A stop lets a request under way finish for a short grace (an answer on its way is still
// shown), then aborts it: a worker ends within a second whatever its server does.
// The end of the run is published on this worker's own atomic as finished() is emitted, so
// whoever frees the object after wait(), or returns from stopAndWaitServingEvents(), sees
// everything the thread wrote (the race checker included).
// UI thread, except requestStop(), abortRequest() and stopRequested().
class Worker : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Worker)

public:
    using Body = std::function<void(WorkerControl&)>;
    static constexpr std::chrono::milliseconds kStopGrace{400};

    explicit Worker(QObject* parent = nullptr);
    ~Worker() override;

    // Before start() only.
    void setBody(Body body);

    // Asks the worker to end, and aborts its request once the grace has passed.
    void stop();
    void requestStop() { m_control.requestStop(); }
    void abortRequest() { m_control.abortRequest(); }
    // Wakes the body's waitUntil() after a change of what it waits for.
    void wakeBody() { m_control.wake(); }
    bool stopRequested() const { return m_control.stopRequested(); }
    const WorkerControl& control() const { return m_control; }

    // After wait() (or once isFinished()): orders everything the run wrote before what the
    // caller reads next. The destructor and stopAndWaitServingEvents() do it themselves.
    void acceptEnd() const { (void)m_ended.load(std::memory_order_acquire); }

protected:
    void run() final;

private:
    void publishEnd();

    Body m_body;
    WorkerControl m_control;
    std::atomic<bool> m_ended{false};
};

// A second thread of a worker's body (a decoder beside a fetcher, say), at the priority of a
// worker's thread. It runs `run` once; the destructor joins it, so the body makes it after what
// it uses and lets it go before that. It stops when `run` returns: whoever shares work with it
// tells it to (a stop flag, a closed mailbox). Made and joined on the body's thread.
class CompanionThread final {
public:
    explicit CompanionThread(std::function<void()> run);
    ~CompanionThread();
    CompanionThread(const CompanionThread&) = delete;
    CompanionThread& operator=(const CompanionThread&) = delete;

private:
    std::thread m_thread;
};

// Stops every worker (stop()), then waits until all have ended while serving this thread's events
// (not the user's input), so a worker blocked in a hand-over to this thread can finish. Also
// after the application's loop was told to quit, when a nested event loop would return at once.
// A worker freed by its owner during the wait counts as ended. On return the caller may read
// whatever the workers wrote.
void stopAndWaitServingEvents(const QList<Worker*>& workers);

} // namespace orvane::qt
