#include "JpegFrame.h"

#include <turbojpeg.h>

#include <memory>
#include <string>

#include "orvane/Error.h"

namespace orvanevideo {

namespace {
struct DecoderCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Decoder = std::unique_ptr<void, DecoderCloser>;

[[noreturn]] void fail(void* handle)
{
    throw orvane::Error(std::string("JPEG error: ") + tjGetErrorStr2(handle));
}
} // namespace

QImage DecodeJpegFrame(std::string_view body)
{
    if (body.empty())
        return {};
    Decoder decoder(tjInitDecompress());
    if (!decoder)
        throw orvane::Error(std::string("JPEG error: ") + tjGetErrorStr2(nullptr));
    const auto* data = reinterpret_cast<const unsigned char*>(body.data());
    const auto size = static_cast<unsigned long>(body.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
        fail(decoder.get());
    if (width <= 0 || height <= 0)
        throw orvane::Error("JPEG error: empty picture");
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw orvane::Error("JPEG error: picture too large");
    // RGB32 is 0xffRRGGBB in native order: B, G, R, X bytes on a little-endian machine.
    constexpr int kPixelFormat =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    if (tjDecompress2(decoder.get(), data, size, image.bits(), width,
                      static_cast<int>(image.bytesPerLine()), height, kPixelFormat,
                      TJFLAG_STOPONWARNING) != 0)
        fail(decoder.get());
    return image;
}

} // namespace orvanevideo
