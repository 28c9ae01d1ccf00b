/*
 * Draws a simple picture and encodes pictures as JPEG bytes in memory.
 */
#include "TestJpeg.h"

#include <turbojpeg.h>

#include <stdexcept>

namespace orvane::demo::testing {

std::string EncodeJpeg(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // QImage pads its rows to four bytes, so the real row length is passed as the pitch.
    const int rc = tjCompress2(handle, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                               rgb.height(), TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    std::string bytes;
    if (rc == 0)
        bytes.assign(reinterpret_cast<const char*>(out), size);
    // The bytes are copied by now, and freeing before the throw covers the failing path too.
    tjFree(out);
    tjDestroy(handle);
    if (rc != 0)
        throw std::runtime_error("cannot encode the test JPEG");
    return bytes;
}

QImage RedOverBlue(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // With height 5, rows 0 and 1 turn red and rows 2 to 4 stay blue.
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

} // namespace orvane::demo::testing
