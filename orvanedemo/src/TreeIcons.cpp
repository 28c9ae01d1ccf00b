/*
 * Paints the tree's pictures at run time and combines them into row icons. The list order matters,
 * since RowIcon picks by index and uses entry 0 for selection.
 */
#include "TreeIcons.h"

#include <QPainter>

namespace orvane::demo {
namespace {

QPixmap blank()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap sheet()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    // A one-pixel outline reaches one past the given size: columns 2 to 13 and rows 0 to 15, just
    // inside the pixmap.
    p.drawRect(2, 0, 11, 15);
    p.setPen(QColor(0, 0, 160));
    for (int y = 3; y <= 12; y += 3)
        p.drawLine(4, y, 11, y);
    return pixmap;
}

QPixmap sign(bool plus)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    const QColor color = plus ? QColor(0, 150, 0) : QColor(200, 0, 0);
    // The bar fills rows 6 to 9; the plus adds columns 6 to 9 across it.
    p.fillRect(2, 6, 12, 4, color);
    if (plus)
        p.fillRect(6, 2, 4, 12, color);
    return pixmap;
}

} // namespace

QList<QPixmap> MakeTreeImages()
{
    return {sheet(), sign(true), sign(false)};
}

// The index must lie within the list, as at() has no fallback.
QIcon RowIcon(const QList<QPixmap>& images, int index)
{
    QIcon icon;
    icon.addPixmap(images.at(index), QIcon::Normal);
    icon.addPixmap(images.at(0), QIcon::Selected);
    return icon;
}

} // namespace orvane::demo
