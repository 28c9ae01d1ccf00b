// The detector on orvane-sim's motion test scene: the frames the simulator serves for its motion
// camera (made by its own code, frame by frame number), decoded at a cell's scale, judged against
// the scenario's crossings and light switches.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "JpegEncoder.h"
#include "MotionScene.h"
#include "orvane/motion/Detector.h"

namespace orvane::motion {
namespace {

using orvane::sim::MotionScene;

// A frame decoded as a cell decodes it: at the decoder's scale nearest below the cell's width.
class CellDecoder {
public:
    CellDecoder() : m_handle(tjInitDecompress()) {}
    ~CellDecoder() { tjDestroy(m_handle); }
    CellDecoder(const CellDecoder&) = delete;
    CellDecoder& operator=(const CellDecoder&) = delete;

    FrameView decode(const std::string& jpeg, int cellWidth) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
        const auto size = static_cast<unsigned long>(jpeg.size());
        int w = 0, h = 0, sub = 0, cs = 0;
        if (tjDecompressHeader3(m_handle, bytes, size, &w, &h, &sub, &cs) != 0)
            throw std::runtime_error(tjGetErrorStr2(m_handle));
        const int scaledHeight = h * cellWidth / w;
        m_pixels.resize(static_cast<std::size_t>(w * h * 3));
        if (tjDecompress2(m_handle, bytes, size, m_pixels.data(), cellWidth, 0, scaledHeight, TJPF_RGB, 0) != 0)
            throw std::runtime_error(tjGetErrorStr2(m_handle));
        // The decoder took the largest of its scales that fits; find which.
        int outW = 0, outH = 0, count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int i = 0; i < count; ++i) {
            const int sw = TJSCALED(w, factors[i]), sh = TJSCALED(h, factors[i]);
            if (sw <= cellWidth && sh <= scaledHeight && sw > outW)
                outW = sw, outH = sh;
        }
        return FrameView{m_pixels.data(), outW, outH, outW * 3, PixelFormat::Rgb24};
    }

private:
    tjhandle m_handle;
    std::vector<unsigned char> m_pixels;
};

struct Outcome {
    std::vector<MotionEvent> events; // as they started
    int relearned = 0;
};

Outcome play(const MotionScene& scene, Detector& detector, std::int64_t untilMs) {
    CellDecoder decoder;
    Outcome out;
    for (std::uint64_t tick = 0; static_cast<std::int64_t>(tick) * MotionScene::kTickMs < untilMs; ++tick) {
        const std::string jpeg = orvane::sim::encodeJpeg(scene.render(tick, "Motion test scene"));
        const FrameResult r = detector.process(decoder.decode(jpeg, 160), static_cast<std::int64_t>(tick) * MotionScene::kTickMs);
        if (r.phase == EventPhase::Started)
            out.events.push_back(r.event);
        out.relearned += r.relearned;
    }
    return out;
}

// Six crossings about 4.5 s apart, entering at different points between frames; the lights go
// off after the first, on after the third and off after the fifth.
MotionScene scene() {
    orvane::sim::MotionScenario s;
    for (int i = 0; i < 6; ++i) {
        s.crossings.push_back(1000 + i * 4480 + (i * 17) % 40);
        if (i % 2 == 0)
            s.lights.push_back(s.crossings.back() + 3800);
    }
    s.noise = 4;
    s.drift = 12;
    return MotionScene(s, 320, 240);
}

TEST(MotionSimScene, EachCrossingMakesOneEventSoonAfterItsEntryAndLightsNone) {
    const MotionScene room = scene();
    const std::int64_t until = 1000 + 6 * 4480;
    Detector detector;
    const Outcome out = play(room, detector, until);
    const auto entries = room.crossingsBefore(until);
    ASSERT_EQ(out.events.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_GE(out.events[i].startMs, entries[i]) << "crossing " << i;
        EXPECT_LE(out.events[i].startMs, entries[i] + 500) << "crossing " << i;
    }
    // The first frame and each light switch were learnt anew.
    EXPECT_EQ(out.relearned, 1 + static_cast<int>(room.lightChangesBefore(until).size()));
}

TEST(MotionSimScene, MaskedPathMakesNoEvent) {
    const MotionScene room = scene();
    // The object's rows (it is 45% high from 40% down): rows 3 to 7, every column.
    BlockSet path;
    for (int row = 3; row < 8; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            path.set(static_cast<std::size_t>(blockIndex(column, row)));
    Detector detector({kDefaultSensitivity, path});
    const Outcome out = play(room, detector, 1000 + 2 * 4480);
    EXPECT_TRUE(out.events.empty());
}

} // namespace
} // namespace orvane::motion
