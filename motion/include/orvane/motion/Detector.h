#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "orvane/motion/BlockGrid.h"
#include "orvane/motion/EventTracker.h"
#include "orvane/motion/FrameView.h"
#include "orvane/motion/GreyPicture.h"
#include "orvane/motion/Sensitivity.h"

namespace orvane::motion {

struct DetectorSettings {
    int sensitivity = kDefaultSensitivity; // 1..10
    BlockSet mask;                         // blocks that never count
};

// What the detector made of one frame.
struct FrameResult {
    double score = 0;          // share of the grid's blocks that changed, mask excluded (0..1)
    BlockSet changed;          // those blocks, for outlining
    bool relearned = false;    // the background was taken anew from this frame (first frame, a
                               // new frame shape, or most of the picture changed at once)
    EventPhase phase = EventPhase::Quiet;
    MotionEvent event;         // meaningful unless phase is Quiet
};

// Finds motion in one source's frames. Each frame is reduced to a small grey picture and compared
// with a background that follows slow change (drift of light, noise); a block changed when its
// mean difference passes its own noise by the sensitivity's margin. A sudden change of most of
// the picture (lights, a day/night switch) is taken as a new scene, never as motion: the
// background is learnt again and no event comes of it.
//
// Deterministic: the same frames at the same times give the same results. One detector per
// source; any thread, one call at a time. process() throws orvane::Error for a frame that cannot
// be read or a time earlier than the last one's, and then changes nothing.
class Detector final {
public:
    explicit Detector(DetectorSettings settings = {});

    // `timeMs`: when the frame was received, on a steady clock, in milliseconds.
    FrameResult process(const FrameView& frame, std::int64_t timeMs);
    // Ends an open event now (the source stopped or the detector is switched off).
    std::optional<MotionEvent> finish() { return m_events.finish(); }

    const DetectorSettings& settings() const { return m_settings; }
    // Throws orvane::Error for a sensitivity outside 1..10 and keeps the old one.
    void setSensitivity(int sensitivity);
    void setMask(const BlockSet& mask) { m_settings.mask = mask; }

private:
    void learn();
    void layOutBlocks();

    DetectorSettings m_settings;
    Thresholds m_thresholds;
    GreyPicture m_grey;
    std::vector<float> m_background;          // one value per grey pixel
    std::vector<std::uint8_t> m_previous;     // the grey picture of the frame before
    std::vector<float> m_stillMs;             // how long each pixel of a changed block stood still
    BlockSet m_changed;                       // the blocks changed on the frame before
    std::vector<int> m_blockRowOfLine;        // the block row of each grey line
    std::array<int, kBlocks> m_blockPixels{}; // grey pixels per block
    std::array<float, kBlocks> m_noise{};     // mean difference of a still block, per block
    bool m_learned = false;
    bool m_sceneChanged = false;              // the last frame was learnt anew
    bool m_firstComparison = false;           // the next frame is the first compared with a background
    std::int64_t m_lastTimeMs = 0;
    EventTracker m_events;
};

} // namespace orvane::motion
