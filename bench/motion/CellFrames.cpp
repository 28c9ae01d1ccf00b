/*
 * Renders scene ticks, passes each through JPEG encoding and a decode for the cell, and exposes
 * the decoded pixels to the detector.
 */
#include "CellFrames.h"

#include "JpegEncoder.h"
#include "orvane/jpeg/FrameDecoder.h"

namespace orvane::bench {

std::vector<CellFrame> makeCellFrames(const orvane::sim::MotionScene& scene, std::uint64_t firstTick, std::uint64_t count,
                                      QSize cell) {
    orvane::jpeg::FrameDecoder decoder;
    std::vector<CellFrame> frames;
    frames.reserve(count);
    // With firstTick 250 and count 250 this covers ticks 250 to 499, so consecutive slices join
    // without gaps.
    for (std::uint64_t tick = firstTick; tick < firstTick + count; ++tick) {
        CellFrame f;
        f.tick = tick;
        f.jpeg = orvane::sim::encodeJpeg(scene.render(tick, "Motion test scene"));
        f.picture = decoder.decode(f.jpeg, cell, orvane::jpeg::FrameDecoder::Fit::Within);
        frames.push_back(std::move(f));
    }
    return frames;
}

orvane::motion::FrameView viewOf(const QImage& picture) {
    // Passes the picture's own pixel pointer, so the QImage must outlive the view.
    return {picture.constBits(), picture.width(), picture.height(), static_cast<std::ptrdiff_t>(picture.bytesPerLine()),
            orvane::motion::PixelFormat::Rgb32};
}

} // namespace orvane::bench
