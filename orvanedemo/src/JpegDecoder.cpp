#include "JpegDecoder.h"

#include <turbojpeg.h>

#include <memory>
#include <string>

#include "orvane/Error.h"

namespace orvane::demo {
namespace {

struct HandleFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};

[[noreturn]] void fail(void* handle)
{
    throw Error(std::string("JPEG error: ") + tjGetErrorStr2(handle));
}

} // namespace

QImage DecodeJpeg(std::string_view bytes)
{
    QImage image;
    DecodeJpeg(bytes, image);
    return image;
}

void DecodeJpeg(std::string_view bytes, QImage& into)
{
    std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
    if (!handle)
        throw Error("JPEG error: no decoder");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
        fail(handle.get());
    if (into.width() != width || into.height() != height || into.format() != QImage::Format_RGB32)
        into = QImage(width, height, QImage::Format_RGB32);
    if (into.isNull())
        throw Error("JPEG error: picture too large");
    // BGRA in memory is Qt's 0xAARRGGBB on little-endian machines, with the alpha set to opaque.
    // bits() copies the picture first only if another image still shares it.
    if (tjDecompress2(handle.get(), data, size, into.bits(), width, static_cast<int>(into.bytesPerLine()), height,
                      TJPF_BGRA, TJFLAG_STOPONWARNING) != 0)
        fail(handle.get());
}

} // namespace orvane::demo
