#include "orvane/motion/Sensitivity.h"

#include <string>

#include "orvane/Error.h"
#include "orvane/motion/BlockGrid.h"

namespace orvane::motion {

Thresholds thresholdsFor(int sensitivity) {
    if (sensitivity < kMinSensitivity || sensitivity > kMaxSensitivity)
        throw Error("motion sensitivity " + std::to_string(sensitivity) + " is outside 1 to 10");
    // Blocks that must change before a frame counts, least sensitive first: at 10 one block
    // does, at the default three, at 1 a twelfth of the grid.
    static constexpr int kBlocksNeeded[] = {12, 9, 6, 4, 3, 2, 2, 1, 1, 1};
    const int step = sensitivity - kMinSensitivity; // 0..9
    Thresholds t;
    // A block's margin over its noise narrows evenly with each step: from 12 grey levels plus
    // three times the noise down to about 2 levels plus one and a half times the noise.
    t.blockOffset = 12.0 - 1.1 * step;
    t.noiseFactor = 3.0 - 0.15 * step;
    // "Over the threshold" is strictly more than this share: half a block below the count.
    t.scoreThreshold = (kBlocksNeeded[step] - 0.5) / kBlocks;
    return t;
}

} // namespace orvane::motion
