#include "orvane/qt/Worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "ThreadPriority.h"
#include "orvane/HttpClient.h"

namespace orvane::qt {

void WorkerControl::requestStop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_stop.load())
            m_stopAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
        m_stop.store(true);
    }
    m_wake.notify_all();
}

void WorkerControl::abortRequest()
{
    requestStop();
    const std::lock_guard lock(m_mutex);
    m_aborted = true;
    if (m_client)
        m_client->Cancel();
}

void WorkerControl::wake()
{
    // Taking the lock orders the caller's change before the waiter's next look at it.
    { const std::lock_guard lock(m_mutex); }
    m_wake.notify_all();
}

bool WorkerControl::pause(std::chrono::milliseconds duration)
{
    return pauseUntil(std::chrono::steady_clock::now() + duration);
}

bool WorkerControl::pauseUntil(std::chrono::steady_clock::time_point due)
{
    const auto start = std::chrono::steady_clock::now();
    bool stopped = false;
    {
        std::unique_lock lock(m_mutex);
        stopped = m_wake.wait_until(lock, due, [this] { return m_stop.load(); });
    }
    m_pausedNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return !stopped;
}

WorkerControl::Connection::Connection(WorkerControl& control, HttpClient& client) : m_control(control)
{
    const std::lock_guard lock(m_control.m_mutex);
    m_control.m_client = &client;
    if (m_control.m_aborted)
        client.Cancel();
}

WorkerControl::Connection::~Connection()
{
    const std::lock_guard lock(m_control.m_mutex);
    m_control.m_client = nullptr;
}

Worker::Worker(QObject* parent) : QThread(parent) {}

Worker::~Worker()
{
    requestStop();
    if (!wait(QDeadlineTimer(std::chrono::duration_cast<std::chrono::milliseconds>(
            m_control.stopRequestedAt() + kStopGrace - std::chrono::steady_clock::now()))))
        abortRequest();
    wait();
    acceptEnd(); // everything the thread touched, up to its finished()
    m_body = nullptr;
}

void Worker::setBody(Body body)
{
    m_body = std::move(body);
}

void Worker::stop()
{
    requestStop();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_control.stopRequestedAt() + kStopGrace - std::chrono::steady_clock::now());
    // Bound to this object: a worker freed meanwhile is not touched.
    QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)), this, [this] {
        if (isRunning())
            abortRequest();
    });
}

void Worker::run()
{
    // Whoever frees this object after wait() reads what the thread left, finished() and the
    // owners' queued notices of it included; QThread's own end-of-run handshake lives inside Qt.
    // Connected here, after the owners, so it runs last among them.
    connect(this, &QThread::finished, this, &Worker::publishEnd,
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
    lowerThisThreadPriority();
    if (m_body)
        m_body(m_control);
}

void Worker::publishEnd()
{
    m_ended.store(true, std::memory_order_release);
}

CompanionThread::CompanionThread(std::function<void()> run)
    : m_thread([run = std::move(run)] {
          // Not every system hands a thread's priority on to the threads it starts.
          lowerThisThreadPriority();
          run();
      })
{
}

CompanionThread::~CompanionThread()
{
    m_thread.join();
}

void stopAndWaitServingEvents(const QList<Worker*>& workers)
{
    QList<QPointer<Worker>> pending;
    for (Worker* worker : workers) {
        worker->stop();
        pending.append(worker);
    }
    const auto anyRunning = [&] {
        return std::any_of(pending.begin(), pending.end(),
                           [](const QPointer<Worker>& w) { return w && w->isRunning(); });
    };
    if (anyRunning()) {
        // Events are served by hand rather than by a nested loop (see above). The timer wakes the
        // wait now and then, as a worker may end between the look and the wait.
        QTimer poll;
        poll.start(20);
        while (anyRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
    // The caller reads what the workers left as soon as this returns. A worker freed meanwhile
    // was freed on this thread, by a destructor that did the same.
    for (const QPointer<Worker>& worker : pending)
        if (worker) {
            worker->wait();
            worker->acceptEnd();
        }
}

} // namespace orvane::qt
