#include "orvane/motion/GreyPicture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "orvane/Error.h"

namespace orvane::motion {
namespace {

constexpr int kMaxSide = 65535;
constexpr int kSamplesPerAxis = 2;

// Up to kSamplesPerAxis positions spread evenly over [first, last) (last > first), in the middle
// of equal parts of it.
struct Samples {
    std::array<int, kSamplesPerAxis> at{};
    int count = 0;
};

Samples spread(int first, int last) {
    Samples s;
    const int span = last - first;
    // A frame under four times the grey picture's size was already averaged by the decoder's
    // scaling: one sample a pixel is enough there, and keeps a cell's cost small.
    s.count = std::clamp(span / 2, 1, kSamplesPerAxis);
    for (int k = 0; k < s.count; ++k)
        s.at[static_cast<std::size_t>(k)] = first + (span * (2 * k + 1)) / (2 * s.count);
    return s;
}

// 2^24 / n for the sample counts a grey pixel can have: a multiplication instead of a division
// per pixel.
constexpr std::array<std::uint64_t, kSamplesPerAxis * kSamplesPerAxis + 1> kShare = [] {
    std::array<std::uint64_t, kSamplesPerAxis * kSamplesPerAxis + 1> share{};
    for (std::size_t n = 1; n < share.size(); ++n)
        share[n] = ((std::uint64_t{1} << 24) + n / 2) / n;
    return share;
}();

// The mean of `n` samples, rounded, from their sum weighted by 256 (luma weights, BT.601).
inline std::uint8_t meanOf(unsigned weightedSum, unsigned n) {
    return static_cast<std::uint8_t>((weightedSum * kShare[n] + (std::uint64_t{1} << 31)) >> 32);
}

// One grey row: each grey pixel from the samples at `columns` (byte offsets into a row) of
// each row in `rows`. A template per layout keeps the layout's test out of the inner loop.
template <PixelFormat Format>
inline unsigned weightedSample(const std::uint8_t* p) {
    if constexpr (Format == PixelFormat::Rgb32) {
        std::uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return 77 * ((v >> 16) & 0xFF) + 150 * ((v >> 8) & 0xFF) + 29 * (v & 0xFF);
    } else if constexpr (Format == PixelFormat::Rgb24) {
        return 77u * p[0] + 150u * p[1] + 29u * p[2];
    } else {
        return 256u * p[0];
    }
}

// The common case of a cell's picture: one sample a grey pixel, at byte offsets `at`.
template <PixelFormat Format>
void sampleRow(const std::uint8_t* line, const std::array<int, kGreyWidth>& at, std::uint8_t* out) {
    for (int gx = 0; gx < kGreyWidth; ++gx)
        out[gx] = static_cast<std::uint8_t>((weightedSample<Format>(line + at[static_cast<std::size_t>(gx)]) + 128) >> 8);
}

template <PixelFormat Format>
void reduceRow(const std::array<const std::uint8_t*, kSamplesPerAxis>& rows, int rowCount,
               const std::array<Samples, kGreyWidth>& columns, std::uint8_t* out) {
    for (int gx = 0; gx < kGreyWidth; ++gx) {
        const Samples& cols = columns[static_cast<std::size_t>(gx)];
        unsigned sum = 0;
        for (int k = 0; k < rowCount; ++k) {
            const std::uint8_t* line = rows[static_cast<std::size_t>(k)];
            for (int c = 0; c < cols.count; ++c)
                sum += weightedSample<Format>(line + cols.at[static_cast<std::size_t>(c)]);
        }
        const unsigned n = static_cast<unsigned>(rowCount * cols.count);
        out[gx] = meanOf(sum, n);
    }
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

    // Where each grey pixel samples its columns, as byte offsets into a row.
    const int bpp = bytesPerPixel(frame.format);
    std::array<Samples, kGreyWidth> columns;
    for (int gx = 0; gx < gw; ++gx) {
        const int x0 = static_cast<int>(static_cast<long long>(gx) * frame.width / gw);
        const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(gx + 1) * frame.width / gw));
        Samples& cols = columns[static_cast<std::size_t>(gx)];
        cols = spread(x0, x1);
        for (int c = 0; c < cols.count; ++c)
            cols.at[static_cast<std::size_t>(c)] *= bpp;
    }
    const bool single = std::all_of(columns.begin(), columns.end(), [](const Samples& c) { return c.count == 1; });
    std::array<int, kGreyWidth> singleAt{};
    for (int gx = 0; gx < gw; ++gx)
        singleAt[static_cast<std::size_t>(gx)] = columns[static_cast<std::size_t>(gx)].at[0];
    for (int gy = 0; gy < gh; ++gy) {
        const int y0 = static_cast<int>(static_cast<long long>(gy) * frame.height / gh);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(gy + 1) * frame.height / gh));
        const Samples rowSamples = spread(y0, y1);
        std::array<const std::uint8_t*, kSamplesPerAxis> rows{};
        for (int k = 0; k < rowSamples.count; ++k)
            rows[static_cast<std::size_t>(k)] = frame.data + frame.stride * rowSamples.at[static_cast<std::size_t>(k)];
        std::uint8_t* out = into.pixels.data() + static_cast<std::size_t>(gy) * gw;
        if (single && rowSamples.count == 1) {
            switch (frame.format) {
            case PixelFormat::Rgb32: sampleRow<PixelFormat::Rgb32>(rows[0], singleAt, out); break;
            case PixelFormat::Rgb24: sampleRow<PixelFormat::Rgb24>(rows[0], singleAt, out); break;
            case PixelFormat::Grey8: sampleRow<PixelFormat::Grey8>(rows[0], singleAt, out); break;
            }
            continue;
        }
        switch (frame.format) {
        case PixelFormat::Rgb32: reduceRow<PixelFormat::Rgb32>(rows, rowSamples.count, columns, out); break;
        case PixelFormat::Rgb24: reduceRow<PixelFormat::Rgb24>(rows, rowSamples.count, columns, out); break;
        case PixelFormat::Grey8: reduceRow<PixelFormat::Grey8>(rows, rowSamples.count, columns, out); break;
        }
    }
}

} // namespace orvane::motion
