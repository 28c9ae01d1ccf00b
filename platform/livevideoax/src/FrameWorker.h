#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "orvane/qt/SharedSize.h"
#include "orvane/qt/Worker.h"

namespace livevideo {

// What a worker hands to the UI thread: the newest frame and status. The worker overwrites it;
// the UI thread takes it. Only the newest frame matters, so at most one hand-over is queued.
struct FrameSlot {
    std::mutex Mutex;
    QImage Frame;
    std::string Bytes; // the received JPEG the frame came from; swapped, never copied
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

// One thread that pulls live JPEG frames for one video window until it is stopped, and decodes
// each for the size its window shows it at (`area`, kept up to date by the window). It owns its
// HTTP client; it never touches a widget: results go to `receiver`'s thread by queued calls
// (`deliver` for frames and status, `discovered` once with the realtime sources it found). It
// starts on construction; the destructor stops it, aborting a request under way, and waits.
class FrameWorker final : public orvane::qt::Worker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameWorker)

public:
    using Deliver = std::function<void(const std::shared_ptr<FrameSlot>&)>;
    using Discovered = std::function<void(const QStringList& monikers)>;

    FrameWorker(FrameSource source, QObject* receiver, Deliver deliver, Discovered discovered,
                std::shared_ptr<const orvane::qt::SharedSize> area);

    // Tells this worker's hand-overs from those of an earlier worker of the same window.
    const std::shared_ptr<FrameSlot>& slot() const { return m_slot; }

private:
    struct Loop;
    std::shared_ptr<FrameSlot> m_slot = std::make_shared<FrameSlot>();
};

} // namespace livevideo
