#include "orvane/motion/GreyPicture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "orvane/Error.h"

namespace orvane::motion {
namespace {

constexpr int kMaxSide = 65535;
constexpr int kSamplesPerAxis = 4;

// Up to kSamplesPerAxis positions spread evenly over [first, last) (last > first), in the middle
// of equal parts of it.
struct Samples {
    std::array<int, kSamplesPerAxis> at{};
    int count = 0;
};

Samples spread(int first, int last) {
    Samples s;
    const int span = last - first;
    s.count = std::min(span, kSamplesPerAxis);
    for (int k = 0; k < s.count; ++k)
        s.at[static_cast<std::size_t>(k)] = first + (span * (2 * k + 1)) / (2 * s.count);
    return s;
}

// Integer luma (BT.601 weights, sum 256).
inline unsigned luma(unsigned r, unsigned g, unsigned b) { return (77 * r + 150 * g + 29 * b) >> 8; }

inline unsigned greyAt(const std::uint8_t* row, int x, PixelFormat format) {
    switch (format) {
    case PixelFormat::Rgb32: {
        std::uint32_t v;
        std::memcpy(&v, row + static_cast<std::size_t>(x) * 4, sizeof v);
        return luma((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    case PixelFormat::Rgb24: {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        return luma(p[0], p[1], p[2]);
    }
    case PixelFormat::Grey8:
        return row[x];
    }
    return 0;
}

} // namespace

int bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::Rgb32: return 4;
    case PixelFormat::Rgb24: return 3;
    case PixelFormat::Grey8: return 1;
    }
    throw Error("motion detector: unknown pixel format");
}

void checkFrame(const FrameView& frame) {
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxSide || frame.height > kMaxSide)
        throw Error("motion detector: frame size " + std::to_string(frame.width) + "x" +
                    std::to_string(frame.height) + " is outside 1x1 to 65535x65535");
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(frame.width) * bytesPerPixel(frame.format);
    if (frame.stride < row)
        throw Error("motion detector: frame stride " + std::to_string(frame.stride) + " is shorter than a row of " +
                    std::to_string(frame.width) + " pixels (" + std::to_string(row) + " bytes)");
    if (!frame.data)
        throw Error("motion detector: frame has no pixels");
}

void reduceToGrey(const FrameView& frame, GreyPicture& into) {
    checkFrame(frame);
    const int gw = kGreyWidth;
    const long long shaped = (static_cast<long long>(frame.height) * gw * 2 + frame.width) / (2LL * frame.width);
    const int gh = static_cast<int>(std::clamp<long long>(shaped, kMinGreyHeight, kMaxGreyHeight));
    into.width = gw;
    into.height = gh;
    into.pixels.resize(static_cast<std::size_t>(gw) * gh);

    std::array<Samples, kGreyWidth> columns;
    for (int gx = 0; gx < gw; ++gx) {
        const int x0 = static_cast<int>(static_cast<long long>(gx) * frame.width / gw);
        const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(gx + 1) * frame.width / gw));
        columns[static_cast<std::size_t>(gx)] = spread(x0, x1);
    }
    for (int gy = 0; gy < gh; ++gy) {
        const int y0 = static_cast<int>(static_cast<long long>(gy) * frame.height / gh);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(gy + 1) * frame.height / gh));
        const Samples rows = spread(y0, y1);
        std::uint8_t* out = into.pixels.data() + static_cast<std::size_t>(gy) * gw;
        for (int gx = 0; gx < gw; ++gx) {
            const Samples& cols = columns[static_cast<std::size_t>(gx)];
            unsigned sum = 0;
            for (int r = 0; r < rows.count; ++r) {
                const std::uint8_t* line = frame.data + frame.stride * rows.at[static_cast<std::size_t>(r)];
                for (int c = 0; c < cols.count; ++c)
                    sum += greyAt(line, cols.at[static_cast<std::size_t>(c)], frame.format);
            }
            const unsigned n = static_cast<unsigned>(rows.count * cols.count);
            out[gx] = static_cast<std::uint8_t>((sum + n / 2) / n);
        }
    }
}

} // namespace orvane::motion
