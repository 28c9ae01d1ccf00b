#pragma once
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CellMotion.h"
#include "MotionOrder.h"
#include "NewsBell.h"
#include "RecordOrder.h"
#include "RecordingFiles.h"
#include "Retry.h"
#include "orvane/qt/SharedSize.h"
#include "orvane/qt/Worker.h"

namespace livevideo {

// What a worker hands to the UI thread: the newest frame, or the newest failure. The worker
// overwrites it and rings the wall's bell; the UI thread takes it. Only the newest matters.
struct FrameSlot {
    std::mutex Mutex;
    QImage Frame;
    std::string Bytes;    // the received JPEG the frame came from; swapped, never copied
    QDateTime FrameTime;  // when it was received (UTC), for labels and file names
    std::chrono::steady_clock::time_point Received; // the same, for ages
    bool HasFrame = false;
    bool Failed = false;  // the last attempt failed: Message, Kind, RetryIn, AttemptStart
    QString Message;
    Failure Kind = Failure::Transient;
    std::chrono::milliseconds RetryIn{0};
    std::chrono::steady_clock::time_point AttemptStart; // when the failed attempt began
    bool RecordChanged = false; // Record holds a new status of the cell's recording
    RecordStatus Record;
    // The detector's verdict on the newest frame it saw (MotionChanged: these hold news), and
    // the starts and ends of events in order: appended, never overwritten, so none is lost when
    // frames are coalesced. At most one event every two seconds or so comes into it.
    bool MotionChanged = false;
    bool InEvent = false;
    double MotionScore = 0;
    double EventPeak = 0;                            // while InEvent: the open event's peak so far
    std::chrono::system_clock::time_point LastOver{}; // and its last frame over the threshold
    orvane::motion::BlockSet Changed;
    std::vector<MotionNews> News;
    bool Pending = false;
};

// Where a worker gets its frames: the server, the moniker and the login (ANSI bytes).
struct FrameSource {
    std::string Host;
    std::string Port;
    std::string Moniker;
    std::string User;
    std::string Password;
};

// One thread that pulls live JPEG frames of one source for one cell until it is stopped, and
// decodes each for the size the cell shows it at (`area`, kept up to date by the cell). While
// `record` asks for it, each frame as received also goes into the cell's recording, on this
// thread, timed by this computer's clock on arrival; the file is closed when the worker ends.
// While `motion` asks for it, each decoded frame goes through the
// cell's motion detector too (CellMotion), and a recording with the detector on keeps only what
// moves. While `shown` is false (the cell is out of sight) it decodes nothing, and makes no request
// unless it records; a hidden cell that records with the detector on decodes at the decoder's
// smallest scale, for the detector alone. Failures are retried after
// the waits of RetryDelay; a frame that does not decode is this source's passing failure, not
// the server's. It owns its HTTP client; it never touches a widget: results go into its slot()
// and `bell` tells the UI thread. It starts on construction; the destructor stops it, aborting a
// request under way, and waits.
class FrameWorker final : public orvane::qt::Worker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameWorker)

public:
    FrameWorker(FrameSource source, std::shared_ptr<NewsBell> bell,
                std::shared_ptr<const orvane::qt::SharedSize> area, std::shared_ptr<const std::atomic<bool>> shown,
                std::shared_ptr<const RecordOrder> record, std::shared_ptr<RecordingNames> names,
                std::shared_ptr<const MotionOrder> motion);

    // Where this worker's news waits for the UI thread (Pending: there is some).
    const std::shared_ptr<FrameSlot>& slot() const { return m_slot; }

private:
    struct Loop;
    std::shared_ptr<FrameSlot> m_slot = std::make_shared<FrameSlot>();
};

} // namespace livevideo
