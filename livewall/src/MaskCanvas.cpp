/*
 * Shows a picture with the detector's grid and edits its own copy of the mask, which the owner
 * reads back through mask(). Painting and hit testing both start from pictureRect(), so a click
 * lands on the block drawn there. A left press picks the state to paint and stores it in
 * m_painting, moves spread that state along the pointer's path, and the release ends the drag. The
 * keyboard works on m_keyBlock, apart from the mouse.
 */
#include "MaskCanvas.h"

#include <QBrush>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

#include "MotionPainter.h"

namespace livevideo {

namespace {

// What the canvas shows when the cell has no picture yet: the grid at the usual shape of video.
constexpr QSize kNoPicture{16, 9};

} // namespace

MaskCanvas::MaskCanvas(QImage picture, const orvane::motion::BlockSet& mask, QWidget* parent)
    : QWidget(parent), m_picture(std::move(picture)), m_mask(mask)
{
    setObjectName(QStringLiteral("MaskCanvas"));
    setAccessibleName(QStringLiteral("Motion mask"));
    // Qt no longer erases the background with this set, so paintEvent must fill the whole widget,
    // borders around the picture included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 180);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
}

MaskCanvas::~MaskCanvas() = default;

void MaskCanvas::clear()
{
    m_mask.reset();
    update();
}

QSize MaskCanvas::sizeHint() const
{
    const QSize shape = m_picture.isNull() ? kNoPicture : m_picture.size();
    // Without a picture, 16 by 9 grows to 640 by 360.
    return shape.scaled(640, 480, Qt::KeepAspectRatio);
}

QRect MaskCanvas::pictureRect() const
{
    const QSize shape = m_picture.isNull() ? kNoPicture : m_picture.size();
    const QSize size = shape.scaled(this->size(), Qt::KeepAspectRatio);
    return {rect().center() - QPoint(size.width() / 2, size.height() / 2), size};
}

std::optional<int> MaskCanvas::blockUnder(const QPoint& point) const
{
    const QRect picture = pictureRect();
    if (!picture.contains(point))
        return std::nullopt;
    // blockAt gets coordinates relative to the picture's corner, not the widget's.
    return orvane::motion::blockAt(point.x() - picture.left(), point.y() - picture.top(), picture.width(),
                                   picture.height());
}

void MaskCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
    const QRect picture = pictureRect();
    if (m_picture.isNull())
        painter.fillRect(picture, Qt::black);
    else
        painter.drawImage(picture, m_picture);
    paintMotionBlocks(painter, picture, {}, m_mask);
    // Hatched as well: here the mask is the subject, and a dark picture hides mere shading.
    const QBrush hatch(QColor(255, 255, 255, 110), Qt::BDiagPattern);
    for (int b = 0; b < orvane::motion::kBlocks; ++b) {
        if (m_mask[static_cast<std::size_t>(b)])
            painter.fillRect(blockRect(picture, b), hatch);
    }
    // The grid itself, faint, so the operator sees which block a click takes.
    painter.setPen(QColor(255, 255, 255, 70));
    // drawRect with a thin pen reaches one pixel beyond the rectangle's width and height, hence
    // the -1; without it the lines would spill into the next block.
    for (int b = 0; b < orvane::motion::kBlocks; ++b)
        painter.drawRect(blockRect(picture, b).adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 2, Qt::DashLine));
        painter.drawRect(blockRect(picture, m_keyBlock).adjusted(1, 1, -1, -1));
    }
}

void MaskCanvas::keyPressEvent(QKeyEvent* event)
{
    using orvane::motion::kGridColumns;
    using orvane::motion::kGridRows;
    // Blocks are numbered row by row. Arrows stop at the grid's edges and do not wrap to the next
    // row.
    int column = m_keyBlock % kGridColumns;
    int row = m_keyBlock / kGridColumns;
    switch (event->key()) {
    case Qt::Key_Left: column = std::max(0, column - 1); break;
    case Qt::Key_Right: column = std::min(kGridColumns - 1, column + 1); break;
    case Qt::Key_Up: row = std::max(0, row - 1); break;
    case Qt::Key_Down: row = std::min(kGridRows - 1, row + 1); break;
    case Qt::Key_Space: m_mask.flip(static_cast<std::size_t>(m_keyBlock)); break;
    default: return QWidget::keyPressEvent(event); // Enter and Escape belong to the box
    }
    m_keyBlock = orvane::motion::blockIndex(column, row);
    update();
}

void MaskCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const std::optional<int> block = blockUnder(event->position().toPoint());
    if (!block)
        return;
    const auto b = static_cast<std::size_t>(*block);
    // The whole drag takes the opposite of the first block's state. A press outside the picture
    // has returned already, so m_painting stays empty and moving in from there paints nothing.
    m_painting = !m_mask[b];
    m_mask[b] = *m_painting;
    m_last = event->position().toPoint();
    update();
}

void MaskCanvas::paintAlong(const QPoint& to)
{
    // Dragging from (10, 10) to (30, 20) gives a manhattan length of 30 and so 15 steps. At least
    // one step is kept, since the loop divides by their number. m_painting must be set before this
    // is called.
    const QPoint step = to - m_last;
    // Steps of at most two pixels: far finer than the smallest block the canvas shows.
    const int steps = std::max(1, step.manhattanLength() / 2);
    bool changed = false;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = m_last + step * i / steps;
        const std::optional<int> block = blockUnder(at);
        if (block && m_mask[static_cast<std::size_t>(*block)] != *m_painting) {
            m_mask[static_cast<std::size_t>(*block)] = *m_painting;
            changed = true;
        }
    }
    // Moves on even when the point is outside the picture, so a drag that leaves and returns
    // continues from where the pointer really was.
    m_last = to;
    if (changed)
        update();
}

void MaskCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_painting || !(event->buttons() & Qt::LeftButton))
        return;
    paintAlong(event->position().toPoint());
}

void MaskCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_painting.reset();
    QWidget::mouseReleaseEvent(event);
}

} // namespace livevideo
