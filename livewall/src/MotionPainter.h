#pragma once
#include <QColor>
#include <QPainter>
#include <QRect>

#include "orvane/motion/BlockGrid.h"

namespace livevideo {

// The amber of motion: the "MOTION" strip and the outlines of the blocks that changed.
inline const QColor kMotionAmber{255, 176, 0};

// Where a block of the detector's grid lies on a picture drawn in `picture`: the detector's own
// split (blockStart) laid over the drawn rectangle, so what is outlined is what was judged.
QRect blockRect(const QRect& picture, int block);

// Shades the masked blocks, then outlines the edges of the region of changed blocks (not each
// block on its own: a moving object reads as one shape). Masked blocks are never outlined.
void paintMotionBlocks(QPainter& painter, const QRect& picture, const orvane::motion::BlockSet& changed,
                       const orvane::motion::BlockSet& masked);

} // namespace livevideo
