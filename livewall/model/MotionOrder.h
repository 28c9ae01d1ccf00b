#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "orvane/motion/BlockGrid.h"
#include "orvane/motion/Sensitivity.h"

namespace livevideo {

// What the UI thread asks of one cell's motion detector: whether it runs, and its settings for
// the cell's source.
struct MotionTarget {
    bool On = false;
    int Sensitivity = orvane::motion::kDefaultSensitivity; // 1..10
    orvane::motion::BlockSet Mask;
    // Counts the times the detector was turned on: off and on again is a fresh detector (and an
    // event open before it ended), even when the worker never saw it off.
    std::uint64_t Turn = 0;

    friend bool operator==(const MotionTarget&, const MotionTarget&) = default;
};

// The hand-over of a MotionTarget from the UI thread to a worker, as RecordOrder is for
// recording: set() on the UI thread, the rest on the worker's. The worker copies the target only
// when the version moved, so a running detector takes new settings without a restart.
class MotionOrder final {
public:
    void set(const MotionTarget& target);
    bool wanted() const { return m_on.load(); }
    std::uint64_t version() const { return m_version.load(); }
    MotionTarget get() const;

private:
    mutable std::mutex m_mutex;
    MotionTarget m_target; // under m_mutex
    std::atomic<bool> m_on{false};
    std::atomic<std::uint64_t> m_version{0};
};

} // namespace livevideo
