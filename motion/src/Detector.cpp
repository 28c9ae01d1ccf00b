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
// A pixel of a changed block stands still when it differs from the frame before by no more than
// this many times its block's noise, plus kStillMargin grey levels; it follows fast only once it
// has stood still for kSettleMs (inside a passing object pixels stand still for a few frames).
// Pixels of a block that was not changed on the frame before count as settled.
constexpr float kStillNoiseFactor = 4.0F;
constexpr float kStillMargin = 4.0F;
constexpr float kSettleMs = 500.0F;
// How fast a still block's noise estimate follows its differences, and how fast every block's
// rises to the picture's typical difference.
constexpr double kNoiseFollowMs = 4000;
constexpr double kNoiseRiseMs = 1000;
// The noise a block is assumed to have until the first comparison measures it, and the bounds
// of the estimate (grey levels).
constexpr float kInitialNoise = 2.0F;
constexpr float kMinNoise = 0.5F;
constexpr float kMaxNoise = 40.0F;
// A block's margin is the sensitivity's at kMidGrey, in proportion to the block's brightness
// within these bounds.
constexpr float kMidGrey = 128.0F;
constexpr float kLeastLight = 0.35F;
constexpr float kMostLight = 1.5F;
// When at least this share of all blocks (the mask does not matter here) changes at once, the
// scene changed (lights, a day/night switch), not something in it.
constexpr double kSceneChangeShare = 0.5;
// A gap longer than this between frames follows the picture no further than this would.
constexpr double kLongestStepMs = 2000;

// Every block column is the same number of grey pixels wide, which lets the loops below run a
// fixed count the compiler unrolls.
constexpr int kBlockWidth = kGreyWidth / kGridColumns;
static_assert(kBlockWidth * kGridColumns == kGreyWidth, "block columns must split the grey picture evenly");

float followShare(double stepMs, double followMs) {
    return static_cast<float>(1.0 - std::exp(-std::min(stepMs, kLongestStepMs) / followMs));
}

float medianOf(std::array<float, kBlocks> values) {
    std::nth_element(values.begin(), values.begin() + kBlocks / 2, values.end());
    return values[kBlocks / 2];
}

} // namespace

Detector::Detector(DetectorSettings settings)
    : m_settings(settings), m_thresholds(thresholdsFor(settings.sensitivity)) {}

void Detector::setSensitivity(int sensitivity) {
    m_thresholds = thresholdsFor(sensitivity);
    m_settings.sensitivity = sensitivity;
}

void Detector::layOutBlocks() {
    const int h = m_grey.height;
    m_blockRowOfLine.assign(static_cast<std::size_t>(h), 0);
    m_blockPixels.fill(0);
    for (int row = 0; row < kGridRows; ++row)
        for (int y = blockStart(row, kGridRows, h); y < blockStart(row + 1, kGridRows, h); ++y) {
            m_blockRowOfLine[static_cast<std::size_t>(y)] = row;
            for (int column = 0; column < kGridColumns; ++column)
                m_blockPixels[static_cast<std::size_t>(blockIndex(column, row))] += kBlockWidth;
        }
}

void Detector::learn() {
    m_background.assign(m_grey.pixels.begin(), m_grey.pixels.end());
    m_previous = m_grey.pixels;
    m_stillMs.assign(m_grey.pixels.size(), kSettleMs);
    m_changed.reset();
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
        if (!m_learned) {
            m_noise.fill(kInitialNoise);
            m_firstComparison = true;
        }
        m_learned = true;
        m_sceneChanged = true; // the next frame's differences tell the noise, whatever they are
        result.relearned = true;
    } else {
        // Lines of the grey picture, block by block along each: no lookup per pixel.
        const int w = m_grey.width, h = m_grey.height;
        std::array<float, kBlocks> difference{};
        std::array<float, kBlocks> brightness{};
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* now = m_grey.pixels.data() + static_cast<std::size_t>(y) * w;
            const float* background = m_background.data() + static_cast<std::size_t>(y) * w;
            const std::size_t row = static_cast<std::size_t>(m_blockRowOfLine[static_cast<std::size_t>(y)]) * kGridColumns;
            for (int column = 0; column < kGridColumns; ++column) {
                float sum = 0, light = 0;
                for (int x = column * kBlockWidth; x < (column + 1) * kBlockWidth; ++x) {
                    sum += std::fabs(static_cast<float>(now[x]) - background[x]);
                    light += background[x];
                }
                difference[row + static_cast<std::size_t>(column)] += sum;
                brightness[row + static_cast<std::size_t>(column)] += light;
            }
        }
        for (std::size_t b = 0; b < kBlocks; ++b)
            difference[b] /= static_cast<float>(std::max(m_blockPixels[b], 1));
        if (m_firstComparison) {
            // The first frame after the very first: its differences from that one are the
            // camera's noise, which replaces the guess before anything is judged by it.
            m_noise.fill(std::clamp(medianOf(difference), kMinNoise, kMaxNoise));
            m_firstComparison = false;
        }
        // Noise is much the same all over a picture, so the median block's difference is a floor
        // under every block's noise when motion is judged: a camera turning noisier all at once
        // (its night mode) is no motion. A change of scene is judged by the blocks' own noise.
        const float typical = medianOf(difference);
        BlockSet changed, differing;
        for (std::size_t b = 0; b < kBlocks; ++b) {
            const auto pixels = static_cast<float>(std::max(m_blockPixels[b], 1));
            // Contrast shrinks with the light, so the margin follows the block's brightness: a
            // dimmed room keeps its sensitivity. The noise term guards the darkest blocks.
            const float margin =
                m_thresholds.blockOffset * std::clamp(brightness[b] / pixels / kMidGrey, kLeastLight, kMostLight);
            differing.set(b, difference[b] > margin + m_thresholds.noiseFactor * m_noise[b]);
            changed.set(b, difference[b] > margin + m_thresholds.noiseFactor * std::max(m_noise[b], typical));
        }
        const bool sceneChanged = static_cast<double>(differing.count()) >= kSceneChangeShare * kBlocks;
        // Every block's estimate rises to that floor, so that a camera noisier than its blocks
        // have measured so far is not taken, frame after frame, for a new scene. A fresh change
        // of scene says nothing of the noise.
        if (!sceneChanged || m_sceneChanged) {
            const float rise = followShare(stepMs, kNoiseRiseMs);
            for (float& noise : m_noise)
                if (typical > noise)
                    noise = std::min(noise + rise * (typical - noise), kMaxNoise);
        }
        m_sceneChanged = sceneChanged;
        if (sceneChanged) {
            learn();
            result.relearned = true;
        } else {
            const float still = followShare(stepMs, kStillFollowMs);
            const float moving = followShare(stepMs, kMovingFollowMs);
            const auto step = static_cast<float>(stepMs);
            for (int y = 0; y < h; ++y) {
                const std::size_t line = static_cast<std::size_t>(y) * w;
                const int blockRow = m_blockRowOfLine[static_cast<std::size_t>(y)];
                for (int column = 0; column < kGridColumns; ++column) {
                    const auto block = static_cast<std::size_t>(blockIndex(column, blockRow));
                    const std::size_t first = line + static_cast<std::size_t>(column * kBlockWidth);
                    if (!changed[block]) {
                        for (std::size_t i = first; i < first + kBlockWidth; ++i)
                            m_background[i] += still * (static_cast<float>(m_grey.pixels[i]) - m_background[i]);
                        continue;
                    }
                    if (!m_changed[block]) {
                        // Something came: until now every pixel here stood still.
                        std::fill_n(m_stillMs.begin() + static_cast<std::ptrdiff_t>(first), kBlockWidth, kSettleMs);
                    }
                    const float stirLimit = kStillNoiseFactor * m_noise[block] + kStillMargin;
                    for (std::size_t i = first; i < first + kBlockWidth; ++i) {
                        const float now = m_grey.pixels[i];
                        float& stillMs = m_stillMs[i];
                        stillMs = std::fabs(now - static_cast<float>(m_previous[i])) > stirLimit
                                      ? 0.0F
                                      : std::min(stillMs + step, kSettleMs);
                        m_background[i] += (stillMs >= kSettleMs ? still : moving) * (now - m_background[i]);
                    }
                }
            }
            m_previous = m_grey.pixels;
            m_changed = changed;
            const float noiseShare = followShare(stepMs, kNoiseFollowMs);
            for (std::size_t b = 0; b < kBlocks; ++b)
                if (!changed[b])
                    m_noise[b] = std::clamp(m_noise[b] + noiseShare * (difference[b] - m_noise[b]),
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
