#pragma once
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace livevideo {

// What a worker hands to the UI thread: the newest frame and status. The worker overwrites it;
// the UI thread takes it. Only the newest frame matters, so at most one hand-over is queued.
struct FrameSlot {
    std::mutex Mutex;
    QImage Frame;
    QString Status;
    bool HasFrame = false;
    bool Pending = false;
};

// Where a worker gets its frames: the server, and the moniker (ANSI bytes); an empty moniker
// asks the worker to pick a realtime source from the server's object tree.
struct FrameSource {
    std::string Host;
    std::string Port;
    std::string Moniker;
    int Window = 1; // 1..16; picks the discovered source when the moniker is empty
};

// One thread that pulls live JPEG frames for one video window until it is stopped. It owns its
// HTTP client; it never touches a widget: results go to `receiver`'s thread by queued calls
// (`deliver` for frames and status, `discovered` once with the realtime sources it found). The
// destructor stops the thread and waits for it (at most one request's read time-out).
class FrameWorker final {
public:
    using Deliver = std::function<void(const std::shared_ptr<FrameSlot>&)>;
    using Discovered = std::function<void(const QStringList& monikers)>;

    FrameWorker(FrameSource source, QObject* receiver, Deliver deliver, Discovered discovered);
    ~FrameWorker();
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    // Asks the thread to end without waiting; the destructor waits.
    void requestStop();
    // Tells this worker's hand-overs from those of an earlier worker of the same window.
    const std::shared_ptr<FrameSlot>& slot() const { return m_slot; }

private:
    void run();
    // Sleeps for `ms` unless stopped first; false when stopped.
    bool pause(int ms);
    void post(const QImage* frame, const QString& status);
    std::string discover();

    FrameSource m_source;
    QObject* m_receiver; // outlives the worker: its owner joins the thread first
    Deliver m_deliver;
    Discovered m_discovered;
    std::shared_ptr<FrameSlot> m_slot = std::make_shared<FrameSlot>();
    std::atomic<bool> m_stop{false};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace livevideo
