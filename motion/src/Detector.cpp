#include "orvane/motion/Detector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "orvane/Error.h"

namespace orvane::motion {
namespace {

// How fast the background follows the picture: within about a second where the picture stands
// still (slow drift of light never builds up a difference; an object that stopped, or the ghost
// of one that was there when the background was learnt, fades within a few seconds), ten times
// slower where a changed block is changing from frame to frame, so a passing object does not
// wear itself into the background.
constexpr double kStillFollowMs = 1000;
constexpr double kMovingFollowMs = 10000;
// A pixel stands still when it differs from the frame before by no more than this many times its
// block's noise, plus kStillMargin grey levels; in a changed block it follows fast only once it
// has stood still for kSettleMs (inside a passing object pixels stand still for a few frames).
constexpr float kStillNoiseFactor = 4.0F;
constexpr float kStillMargin = 4.0F;
constexpr float kSettleMs = 500.0F;
// How fast a still block's noise estimate follows its differences.
constexpr double kNoiseFollowMs = 4000;
// The noise a block is first assumed to have, and the bounds of the estimate (grey levels).
constexpr float kInitialNoise = 2.0F;
constexpr float kMinNoise = 0.5F;
constexpr float kMaxNoise = 40.0F;
// When at least this share of all blocks (the mask does not matter here) changes at once, the
// scene changed (lights, a day/night switch), not something in it.
constexpr double kSceneChangeShare = 0.5;
// A gap longer than this between frames follows the picture no further than this would.
constexpr double kLongestStepMs = 2000;

float followShare(double stepMs, double followMs) {
    return static_cast<float>(1.0 - std::exp(-std::min(stepMs, kLongestStepMs) / followMs));
}

} // namespace

Detector::Detector(DetectorSettings settings)
    : m_settings(settings), m_thresholds(thresholdsFor(settings.sensitivity)) {}

void Detector::setSensitivity(int sensitivity) {
    m_thresholds = thresholdsFor(sensitivity);
    m_settings.sensitivity = sensitivity;
}

void Detector::layOutBlocks() {
    const int w = m_grey.width, h = m_grey.height;
    m_blockOfPixel.assign(static_cast<std::size_t>(w) * h, 0);
    m_blockPixels.fill(0);
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            const int block = blockIndex(column, row);
            for (int y = blockStart(row, kGridRows, h); y < blockStart(row + 1, kGridRows, h); ++y)
                for (int x = blockStart(column, kGridColumns, w); x < blockStart(column + 1, kGridColumns, w); ++x) {
                    m_blockOfPixel[static_cast<std::size_t>(y) * w + x] = block;
                    ++m_blockPixels[static_cast<std::size_t>(block)];
                }
        }
    }
}

void Detector::learn() {
    m_background.assign(m_grey.pixels.begin(), m_grey.pixels.end());
    m_previous = m_grey.pixels;
    m_stillMs.assign(m_grey.pixels.size(), 0.0F);
}

FrameResult Detector::process(const FrameView& frame, std::int64_t timeMs) {
    if (m_learned && timeMs < m_lastTimeMs)
        throw Error("motion detector: frame time " + std::to_string(timeMs) + " ms is earlier than the last one's (" +
                    std::to_string(m_lastTimeMs) + " ms)");
    checkFrame(frame);
    const int oldWidth = m_grey.width, oldHeight = m_grey.height;
    reduceToGrey(frame, m_grey);
    const double stepMs = m_learned ? static_cast<double>(timeMs - m_lastTimeMs) : 0.0;
    m_lastTimeMs = timeMs;

    FrameResult result;
    if (!m_learned || m_grey.width != oldWidth || m_grey.height != oldHeight) {
        // A first frame, or a frame of another shape (the source changed): nothing to compare with.
        layOutBlocks();
        learn();
        if (!m_learned)
            m_noise.fill(kInitialNoise);
        m_learned = true;
        result.relearned = true;
    } else {
        std::array<double, kBlocks> difference{};
        const std::size_t n = m_grey.pixels.size();
        for (std::size_t i = 0; i < n; ++i)
            difference[static_cast<std::size_t>(m_blockOfPixel[i])] +=
                std::fabs(static_cast<float>(m_grey.pixels[i]) - m_background[i]);
        BlockSet changed;
        for (std::size_t b = 0; b < kBlocks; ++b) {
            difference[b] /= std::max(m_blockPixels[b], 1);
            if (difference[b] > m_thresholds.blockOffset + m_thresholds.noiseFactor * m_noise[b])
                changed.set(b);
        }
        if (static_cast<double>(changed.count()) >= kSceneChangeShare * kBlocks) {
            learn();
            result.relearned = true;
        } else {
            const float still = followShare(stepMs, kStillFollowMs);
            const float moving = followShare(stepMs, kMovingFollowMs);
            for (std::size_t i = 0; i < n; ++i) {
                const auto block = static_cast<std::size_t>(m_blockOfPixel[i]);
                const float now = m_grey.pixels[i];
                if (std::fabs(now - static_cast<float>(m_previous[i])) > kStillNoiseFactor * m_noise[block] + kStillMargin)
                    m_stillMs[i] = 0.0F;
                else
                    m_stillMs[i] = std::min(m_stillMs[i] + static_cast<float>(stepMs), kSettleMs);
                const bool settled = !changed[block] || m_stillMs[i] >= kSettleMs;
                m_background[i] += (settled ? still : moving) * (now - m_background[i]);
            }
            m_previous = m_grey.pixels;
            const float noiseShare = followShare(stepMs, kNoiseFollowMs);
            for (std::size_t b = 0; b < kBlocks; ++b)
                if (!changed[b])
                    m_noise[b] = std::clamp(m_noise[b] + noiseShare * (static_cast<float>(difference[b]) - m_noise[b]),
                                            kMinNoise, kMaxNoise);
            result.changed = changed & ~m_settings.mask;
            result.score = static_cast<double>(result.changed.count()) / kBlocks;
        }
    }
    const EventTracker::Step step = m_events.update(result.score > m_thresholds.scoreThreshold, result.score, timeMs);
    result.phase = step.phase;
    result.event = step.event;
    return result;
}

} // namespace orvane::motion
