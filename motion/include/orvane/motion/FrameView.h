#pragma once
#include <cstddef>
#include <cstdint>

namespace orvane::motion {

// How the pixels of a frame are laid out in memory.
enum class PixelFormat {
    Rgb32, // one 32-bit word per pixel, 0xffRRGGBB in host byte order (what the cells decode into)
    Rgb24, // three bytes per pixel: red, green, blue
    Grey8, // one byte per pixel
};

// A decoded frame as the caller holds it; the detector only reads it during the call it is
// given to and keeps nothing of it. Rows are `stride` bytes apart, top row first.
struct FrameView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    PixelFormat format = PixelFormat::Rgb32;
};

int bytesPerPixel(PixelFormat format);

} // namespace orvane::motion
