/*
 * Paints the held picture, or nothing while it is null.
 */
#include "ScaledImage.h"

#include <QPainter>

ScaledImage::ScaledImage(QWidget* parent) : QWidget(parent) {}

void ScaledImage::paintEvent(QPaintEvent* /*event*/)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // A 640x480 picture in a 400x240 widget becomes 320x240, leaving 80 columns free at the right.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(0, 0), fitted), m_picture);
}
