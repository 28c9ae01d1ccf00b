#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace livevideo {

// Which of the sixteen windows a grid shows, and where: `Layout` cells at once (1, 4, 9 or 16,
// square), windows PageStart.. in reading order; a maximised window fills the whole grid alone.
// Cells never overlap; out of sight a window has no cell at all.
struct GridView {
    int Layout = 16;
    int PageStart = 1;
    int Maximised = 0; // 0: none

    // Cells across (and down) in this layout.
    int columns() const;
    // The first window of the page that shows `window` in this layout.
    int pageOf(int window) const;
    std::vector<int> visibleWindows() const;
    bool isVisible(int window) const;
    // The window's cell in a grid of `size`; an empty rectangle when it is out of sight.
    QRect cellRect(int window, QSize size) const;
    // The visible window whose cell holds `point`, or 0.
    int windowAt(QPoint point, QSize size) const;
};

} // namespace livevideo
