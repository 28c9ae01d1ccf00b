#pragma once
#include <cstdint>

#include "orvane/motion/BlockGrid.h"
#include "orvane/motion/Sensitivity.h"
#include "TargetOrder.h"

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

// The hand-over of a MotionTarget from the UI thread to a worker: a running detector takes new
// settings without a restart.
using MotionOrder = TargetOrder<MotionTarget>;

} // namespace livevideo
