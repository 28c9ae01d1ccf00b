/*
 * Works out pages, cells and hits for square grids. Every answer is computed afresh from Layout,
 * PageStart and Maximised, so no cached list can fall out of step. windowAt tests the very
 * rectangles cellRect gives, and cellRect asks isVisible before it does any arithmetic.
 */
#include "GridLayout.h"

#include <algorithm>

#include "ControlSettings.h"

namespace livevideo {

namespace {

constexpr int kGap = 2;

int columnsOf(int layout)
{
    switch (layout) {
    case 1: return 1;
    case 4: return 2;
    case 9: return 3;
    // Any other value counts as sixteen cells.
    default: return 4;
    }
}

} // namespace

int GridView::columns() const
{
    return columnsOf(Layout);
}

int GridView::pageOf(int window) const
{
    const int cells = columnsOf(Layout) * columnsOf(Layout);
    // Integer division rounds down to the page's start: with Layout 4, window 7 gives 6 / 4 * 4 +
    // 1 = 5.
    return (window - 1) / cells * cells + 1;
}

std::vector<int> GridView::visibleWindows() const
{
    if (Maximised)
        return {Maximised};
    const int cells = columnsOf(Layout) * columnsOf(Layout);
    std::vector<int> windows;
    for (int w = PageStart; w < PageStart + cells && w <= kWindowCount; ++w)
        windows.push_back(w);
    return windows;
}

bool GridView::isVisible(int window) const
{
    // Without building the list: this is asked for every frame shown.
    if (Maximised)
        return window == Maximised;
    const int cells = columnsOf(Layout) * columnsOf(Layout);
    return window >= PageStart && window < PageStart + cells && window >= 1 && window <= kWindowCount;
}

QRect GridView::cellRect(int window, QSize size) const
{
    if (!isVisible(window))
        return {};
    const int columns = Maximised ? 1 : columnsOf(Layout);
    const int index = Maximised ? 0 : window - PageStart;
    const int column = index % columns;
    const int row = index / columns;
    // Edges by integer division, so neighbouring cells share a gap and the grid fills every pixel.
    const int x0 = size.width() * column / columns;
    const int x1 = size.width() * (column + 1) / columns;
    const int y0 = size.height() * row / columns;
    const int y1 = size.height() * (row + 1) / columns;
    // QRect takes its bottom-right corner inclusive, hence the - 1: 100 pixels in three columns
    // have edges 0, 33, 66 and 100, and the middle cell spans 34 to 64.
    return QRect(QPoint(x0 + kGap / 2, y0 + kGap / 2), QPoint(x1 - kGap / 2 - 1, y1 - kGap / 2 - 1));
}

int GridView::windowAt(QPoint point, QSize size) const
{
    for (int w : visibleWindows()) {
        if (cellRect(w, size).contains(point))
            return w;
    }
    // A point in a gap belongs to no cell.
    return 0;
}

} // namespace livevideo
