#include "MotionZones.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "orvane/Error.h"
#include "orvane/Numbers.h"
#include "orvane/XmlDocument.h"

namespace orvane::demo {
namespace {

int attributeInt(const XmlNode& zone, std::string_view name)
{
    const auto value = zone.attribute(name);
    if (!value)
        throw Error("Missing zone attribute");
    return StrToInt(*value);
}

int sumToInt(std::int64_t a, std::int64_t b)
{
    const std::int64_t sum = a + b;
    if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max())
        throw Error("Zone out of range");
    return static_cast<int>(sum);
}

// The diagonal-cross hatch of an 8x8 brush aligned to the frame's origin, in white, with the
// picture left as it is between the lines (a hatch has a transparent background). Written by
// hand: a patterned brush through the painter costs several milliseconds on a large zone.
void hatch(QImage& frame, const QRect& zone)
{
    const QRect area = zone.intersected(frame.rect());
    if (area.isEmpty() || frame.depth() != 32)
        return;
    const QRgb white = qRgb(255, 255, 255);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (const int phase : {y & 7, (8 - (y & 7)) & 7}) {
            int x = area.left() + ((phase - area.left()) % 8 + 8) % 8;
            for (; x <= area.right(); x += 8)
                line[x] = white;
        }
    }
}

} // namespace

QRect ZoneRect(int x, int y, int right, int bottom)
{
    // The rectangle call takes two corners in any order and covers the span between them.
    const int left = std::min(x, right);
    const int top = std::min(y, bottom);
    return QRect(left, top, std::max(x, right) - left, std::max(y, bottom) - top);
}

int DrawMotionZones(QImage& frame, std::string_view zoneDocument)
{
    int drawn = 0;
    try {
        if (frame.isNull())
            return 0;
        if (frame.depth() != 32)
            frame.convertTo(QImage::Format_RGB32);
        const XmlDocument doc = XmlDocument::parse(zoneDocument);
        const XmlNode detector = doc.documentElement().child("MotionDetector");
        if (!detector)
            return 0;
        QPainter painter(&frame);
        painter.setPen(QPen(QColor(255, 0, 0), 2));
        painter.setBrush(Qt::NoBrush);
        for (XmlNode zone = detector.firstChild(); zone; zone = zone.nextSibling()) {
            const int x = attributeInt(zone, "x");
            const int y = attributeInt(zone, "y");
            const int right = sumToInt(attributeInt(zone, "width"), x);
            const int bottom = sumToInt(attributeInt(zone, "height"), y);
            const QRect rect = ZoneRect(x, bottom, right, y);
            // Inside first, then the outline over it, as the rectangle call paints.
            hatch(frame, rect);
            painter.drawRect(rect);
            ++drawn;
        }
    } catch (...) {
        // A broken zone document never stops the picture; what was drawn stays.
    }
    return drawn;
}

} // namespace orvane::demo
