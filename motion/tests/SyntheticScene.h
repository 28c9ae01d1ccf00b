#pragma once
#include <cstdint>
#include <vector>

#include "orvane/motion/FrameView.h"

namespace orvane::motion::test {

// A still picture with texture (stripes and patches of different grey), drawn with seeded sensor
// noise, a brightness gain and offset, and optionally a dark rectangle: the frames a camera that
// looks at an empty room sends, and the object that crosses it. Pixels are Rgb32.
class SyntheticScene {
public:
    SyntheticScene(int width, int height, int noise);

    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
        int level = 20; // the object's grey
        int lift = 0;   // not 0: the object is the room itself, this much brighter (a faint one)
    };

    // Draws frame number `n` (the noise is seeded by it) and returns a view of it, valid until the
    // next call.
    FrameView frame(std::uint32_t n, double gain = 1.0, double offset = 0.0, const Box* box = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width, m_height, m_noise;
    std::vector<std::uint8_t> m_base;   // the room, grey
    std::vector<std::uint32_t> m_pixels;
};

} // namespace orvane::motion::test
