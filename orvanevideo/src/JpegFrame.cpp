#include "JpegFrame.h"

#include <turbojpeg.h>

#include <string>

#include "orvane/Error.h"

namespace orvanevideo {

namespace {
// RGB32 is 0xffRRGGBB in native order: B, G, R, X bytes on a little-endian machine.
constexpr int kPixelFormat = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;

[[noreturn]] void fail(void* handle)
{
    throw orvane::Error(std::string("JPEG error: ") + tjGetErrorStr2(handle));
}

QSize readHeader(void* handle, std::string_view body)
{
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(body.data()),
                            static_cast<unsigned long>(body.size()), &width, &height, &subsampling,
                            &colorspace) != 0)
        fail(handle);
    if (width <= 0 || height <= 0)
        throw orvane::Error("JPEG error: empty picture");
    return {width, height};
}

void decodeInto(void* handle, std::string_view body, QImage& image)
{
    if (tjDecompress2(handle, reinterpret_cast<const unsigned char*>(body.data()),
                      static_cast<unsigned long>(body.size()), image.bits(), image.width(),
                      static_cast<int>(image.bytesPerLine()), image.height(), kPixelFormat,
                      TJFLAG_STOPONWARNING) != 0)
        fail(handle);
}

// The smallest DCT scale not below one, whose picture still covers the area in both directions.
QSize scaledSize(QSize full, QSize area)
{
    if (area.isEmpty())
        return full;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    QSize best = full;
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom)
            continue;
        const QSize scaled(TJSCALED(full.width(), f), TJSCALED(full.height(), f));
        if (scaled.width() >= area.width() && scaled.height() >= area.height() &&
            scaled.width() < best.width())
            best = scaled;
    }
    return best;
}

QImage newPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw orvane::Error("JPEG error: picture too large");
    return image;
}
} // namespace

struct TJpegDecoder::Handle {
    Handle() : decoder(tjInitDecompress())
    {
        if (!decoder)
            throw orvane::Error(std::string("JPEG error: ") + tjGetErrorStr2(nullptr));
    }
    ~Handle() { tjDestroy(decoder); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    tjhandle decoder;
};

QImage DecodeJpegFrame(std::string_view body)
{
    TJpegDecoder decoder;
    return decoder.Decode(body);
}

TJpegDecoder::TJpegDecoder() : m_handle(std::make_unique<Handle>()) {}

TJpegDecoder::~TJpegDecoder() = default;

QImage TJpegDecoder::Decode(std::string_view body, QSize area)
{
    if (body.empty())
        return {};
    QImage target;
    try {
        const QSize size = scaledSize(readHeader(m_handle->decoder, body), area);
        // The spare is written only when this decoder holds its one reference, so no picture
        // that is still on show changes under its holder.
        target = std::move(m_spare);
        if (target.size() != size || !target.isDetached())
            target = newPicture(size);
        decodeInto(m_handle->decoder, body, target);
    } catch (...) {
        m_spare = std::move(target);
        // A failed decoder keeps a warning flag into the next frame: start the next one afresh.
        m_handle = std::make_unique<Handle>();
        throw;
    }
    m_spare = std::move(m_current);
    m_current = target;
    return target;
}

} // namespace orvanevideo
