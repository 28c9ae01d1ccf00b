#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>

#include <optional>

#include "orvane/motion/BlockGrid.h"

namespace livevideo {

// A cell's picture with the detector's grid over it, on which the operator masks blocks: a click
// toggles the block under it, a drag paints every block it passes with the state the first block
// took; from the keyboard, the arrows move a marked block and Space toggles it. UI thread only.
class MaskCanvas final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaskCanvas)

public:
    MaskCanvas(QImage picture, const orvane::motion::BlockSet& mask, QWidget* parent);
    ~MaskCanvas() override;

    const orvane::motion::BlockSet& mask() const { return m_mask; }
    void clear();
    // Where the picture is drawn (the grid's rectangle), in this widget's coordinates.
    QRect pictureRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The block under a point, none outside the picture.
    std::optional<int> blockUnder(const QPoint& point) const;
    // Paints the blocks on the line from the last point seen to `to`: a quick drag skips blocks
    // between two mouse events, and the operator means every block the pointer crossed.
    void paintAlong(const QPoint& to);

    QImage m_picture;
    orvane::motion::BlockSet m_mask;
    // While the button is held: the state every block the drag passes takes.
    std::optional<bool> m_painting;
    QPoint m_last;   // where the drag was last seen
    int m_keyBlock = 0; // the block the keyboard is on
};

} // namespace livevideo
