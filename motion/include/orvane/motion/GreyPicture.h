#pragma once
#include <cstdint>
#include <vector>

#include "orvane/motion/FrameView.h"

namespace orvane::motion {

// The small grey picture the detector works on: kGreyWidth pixels wide, as high as keeps the
// frame's shape (at least kMinGreyHeight, at most kMaxGreyHeight rows).
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // row after row, no padding

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline constexpr int kGreyWidth = 64;
inline constexpr int kMinGreyHeight = 18;
inline constexpr int kMaxGreyHeight = 144;

// Throws orvane::Error naming the fault for a frame that cannot be read: no pixels, a size of
// zero or beyond 65535, rows shorter than the width asks.
void checkFrame(const FrameView& frame);

// Reduces the frame into `into` (its buffer is reused): each grey pixel is one sample of the
// part of the frame it stands for, or the mean of 2 x 2 samples spread over it when that part is
// 4 pixels or more across, so a full-size frame costs no more than a small one. Throws as
// checkFrame does.
void reduceToGrey(const FrameView& frame, GreyPicture& into);

} // namespace orvane::motion
