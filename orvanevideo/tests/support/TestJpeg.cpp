/*
 * Builds JPEG data in memory for tests by compressing a computed RGB picture, and gets the damaged
 * variant by cutting that same result in half.
 */
#include "TestJpeg.h"

#include <turbojpeg.h>

#include <stdexcept>
#include <vector>

namespace orvanevideo::testkit {

std::string MakeJpeg(int width, int height, int quality)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // Scales x so the last column reaches 255: a width of 5 gives 0, 63, 127, 191, 255. A
            // one-pixel side divides by 1 instead of 0.
            p[0] = static_cast<unsigned char>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<unsigned char>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<unsigned char>((x ^ y) & 0xff);
        }
    tjhandle encoder = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null output pointer the library allocates the buffer, so it must be released with
    // tjFree after the copy.
    const int rc = tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &out, &size,
                               TJSAMP_420, quality, 0);
    std::string jpeg;
    if (rc == 0)
        jpeg.assign(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(encoder);
    if (rc != 0)
        throw std::runtime_error("cannot encode the test picture");
    return jpeg;
}

std::string TruncatedJpeg(int width, int height)
{
    const std::string whole = MakeJpeg(width, height);
    return whole.substr(0, whole.size() / 2);
}

} // namespace orvanevideo::testkit
