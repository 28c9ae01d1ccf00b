// Reads arbitrary bytes as a zone document and draws its zones over a small frame; the frame's
// size stays what it was whatever the zones say.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MotionZones.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const int drawn =
        orvane::demo::DrawMotionZones(frame, std::string_view(reinterpret_cast<const char*>(data), size));
    if (drawn < 0 || frame.width() != 40 || frame.height() != 30)
        __builtin_trap();
    return 0;
}
