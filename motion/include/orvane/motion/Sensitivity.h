#pragma once

namespace orvane::motion {

inline constexpr int kMinSensitivity = 1;
inline constexpr int kMaxSensitivity = 10;
inline constexpr int kDefaultSensitivity = 5;

// What one step of sensitivity (1 least, 10 most sensitive) means inside the detector. A block
// changed when its mean difference from the background passes
// `blockOffset * (its brightness / mid grey) + noiseFactor * (its noise)` (grey levels); a frame
// is over the threshold when more than `scoreThreshold` of the grid's blocks changed.
struct Thresholds {
    double blockOffset = 0;
    double noiseFactor = 0;
    double scoreThreshold = 0;
};

// Throws orvane::Error for a sensitivity outside 1..10.
Thresholds thresholdsFor(int sensitivity);

} // namespace orvane::motion
