#pragma once
#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

#include "MotionScene.h"
#include "orvane/motion/FrameView.h"

namespace orvane::bench {

// Frames of the motion test scene as a cell gets them: the JPEG bytes the simulator serves, and
// their decode for the cell's area by the wall's decoder (Fit::Within, reused buffers).
struct CellFrame {
    std::uint64_t tick = 0;
    std::string jpeg;
    QImage picture;
};

std::vector<CellFrame> makeCellFrames(const orvane::sim::MotionScene& scene, std::uint64_t firstTick, std::uint64_t count,
                                      QSize cell);

// The detector's view of a decoded picture (Qt's RGB32 words).
orvane::motion::FrameView viewOf(const QImage& picture);

} // namespace orvane::bench
