#pragma once
#include <QImage>
#include <QRect>
#include <string_view>

namespace orvane::demo {

// Draws the motion zones of a zone document over a frame: each child node of the document
// element's "MotionDetector" is one zone with integer attributes x, y, width and height, outlined
// in red (2 pixels) and crossed by a white diagonal hatch that lets the picture show through.
// Reading stops silently at the first error (no document, bad XML, a missing attribute, a value
// that is not a number); zones drawn before it stay. Returns how many zones were drawn. Never
// throws; UI thread or any thread that owns frame.
int DrawMotionZones(QImage& frame, std::string_view zoneDocument);

// The rectangle one zone covers: corners (x, y) and (x + width, y + height), in either order.
QRect ZoneRect(int x, int y, int right, int bottom);

} // namespace orvane::demo
