/*
 * Draws repeatable test frames: the constructor paints a fixed grey room once, and each frame call
 * redraws the pixel buffer from it with box, gain, offset and noise. The view returned points into
 * that one buffer, so the next call overwrites it.
 */
#include "SyntheticScene.h"

#include <algorithm>

namespace orvane::motion::test {

SyntheticScene::SyntheticScene(int width, int height, int noise)
    : m_width(width), m_height(height), m_noise(noise),
      m_base(static_cast<std::size_t>(width) * height), m_pixels(m_base.size()) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A floor, a wall with stripes, and a few patches: grey from 60 to 200.
            int v = y > height * 2 / 3 ? 150 : 90 + ((x / 13) % 3) * 25;
            // The + 1 keeps the divisors above zero for tiny pictures. At 320x240 the cells are
            // 65x61, and those whose column plus row divides by 3 are brighter.
            if ((x / (width / 5 + 1) + y / (height / 4 + 1)) % 3 == 0)
                v += 30;
            m_base[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(std::clamp(v, 60, 200));
        }
}

FrameView SyntheticScene::frame(std::uint32_t n, double gain, double offset, const Box* box) {
    std::uint32_t state = 0x9E3779B9u ^ (n * 2654435761u);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * m_width + x;
            double v = m_base[i];
            if (box && x >= box->x && x < box->x + box->width && y >= box->y && y < box->y + box->height)
                v = box->lift ? v + box->lift : box->level;
            // The state advances for every pixel, inside the box or not, so a box leaves the noise
            // around it unchanged.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // With a noise of 4 the remainder is 0 to 8, giving -4 to 4.
            const int noise = m_noise ? static_cast<int>(state % static_cast<std::uint32_t>(2 * m_noise + 1)) - m_noise : 0;
            const auto g = static_cast<std::uint32_t>(std::clamp(v * gain + offset + noise, 0.0, 255.0));
            m_pixels[i] = 0xFF000000u | (g << 16) | (g << 8) | g;
        }
    return FrameView{reinterpret_cast<const std::uint8_t*>(m_pixels.data()), m_width, m_height,
                     static_cast<std::ptrdiff_t>(m_width) * 4, PixelFormat::Rgb32};
}

} // namespace orvane::motion::test
