/*
 * Turns blocks of the motion grid into pixel rectangles and paints the state of the grid over a
 * picture. paintMotionBlocks shades the masked blocks first, then gathers the outer edges of the
 * other changed blocks and draws them in one call. Shading and outline both take their rectangles
 * from blockRect, so they line up.
 */
#include "MotionPainter.h"

#include <QLine>
#include <QPen>

#include <vector>

namespace livevideo {

using orvane::motion::blockIndex;
using orvane::motion::blockStart;
using orvane::motion::kGridColumns;
using orvane::motion::kGridRows;

// Blocks are numbered row by row. A block ends where the next one starts, so neighbours leave no
// gap and do not overlap, even when the picture does not divide evenly.
QRect blockRect(const QRect& picture, int block)
{
    const int column = block % kGridColumns;
    const int row = block / kGridColumns;
    const int left = blockStart(column, kGridColumns, picture.width());
    const int right = blockStart(column + 1, kGridColumns, picture.width());
    const int top = blockStart(row, kGridRows, picture.height());
    const int bottom = blockStart(row + 1, kGridRows, picture.height());
    return {picture.left() + left, picture.top() + top, right - left, bottom - top};
}

void paintMotionBlocks(QPainter& painter, const QRect& picture, const orvane::motion::BlockSet& changed,
                       const orvane::motion::BlockSet& masked)
{
    if (picture.isEmpty())
        return;
    for (int b = 0; b < orvane::motion::kBlocks; ++b) {
        if (masked[static_cast<std::size_t>(b)])
            painter.fillRect(blockRect(picture, b), QColor(40, 40, 40, 150));
    }
    // A masked block counts as unchanged here, so a changed neighbour gets an edge on the side
    // facing it.
    const orvane::motion::BlockSet shown = changed & ~masked;
    if (shown.none())
        return;
    // Outside the grid counts as off, which closes the outline at the picture's rim. The bounds
    // are tested first because an index made from column -1 would be wrong.
    const auto on = [&shown](int column, int row) {
        return column >= 0 && column < kGridColumns && row >= 0 && row < kGridRows
               && shown[static_cast<std::size_t>(blockIndex(column, row))];
    };
    // Each edge of a changed block that does not touch another changed block.
    std::vector<QLine> edges;
    // Two changed blocks side by side give six lines, not eight: the shared border is left out on
    // both sides.
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            if (!on(column, row))
                continue;
            const QRect r = blockRect(picture, blockIndex(column, row));
            // The last pixel inside the block: left 10 and width 20 give 29.
            const int right = r.left() + r.width() - 1;
            const int bottom = r.top() + r.height() - 1;
            if (!on(column, row - 1))
                edges.emplace_back(r.left(), r.top(), right, r.top());
            if (!on(column, row + 1))
                edges.emplace_back(r.left(), bottom, right, bottom);
            if (!on(column - 1, row))
                edges.emplace_back(r.left(), r.top(), r.left(), bottom);
            if (!on(column + 1, row))
                edges.emplace_back(right, r.top(), right, bottom);
        }
    }
    painter.save();
    // A 2-pixel line on the picture's border would reach a pixel into the next cell, which a
    // repaint of that cell alone would not clear.
    painter.setClipRect(picture, Qt::IntersectClip);
    painter.setPen(QPen(kMotionAmber, 2, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(edges.data(), static_cast<int>(edges.size()));
    painter.restore();
}

} // namespace livevideo
