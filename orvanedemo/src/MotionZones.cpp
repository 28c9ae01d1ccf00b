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
        const XmlDocument doc = XmlDocument::parse(zoneDocument);
        const XmlNode detector = doc.documentElement().child("MotionDetector");
        if (!detector)
            return 0;
        QPainter painter(&frame);
        painter.setPen(QPen(QColor(255, 0, 0), 2));
        painter.setBrush(QBrush(Qt::white, Qt::DiagCrossPattern));
        painter.setBackgroundMode(Qt::TransparentMode);
        for (XmlNode zone = detector.firstChild(); zone; zone = zone.nextSibling()) {
            const int x = attributeInt(zone, "x");
            const int y = attributeInt(zone, "y");
            const int right = sumToInt(attributeInt(zone, "width"), x);
            const int bottom = sumToInt(attributeInt(zone, "height"), y);
            painter.drawRect(ZoneRect(x, bottom, right, y));
            ++drawn;
        }
    } catch (...) {
        // A broken zone document never stops the picture; what was drawn stays.
    }
    return drawn;
}

} // namespace orvane::demo
