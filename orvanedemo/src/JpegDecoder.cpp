#include "JpegDecoder.h"

#include "orvane/jpeg/FrameDecoder.h"

namespace orvane::demo {

QImage DecodeJpeg(std::string_view bytes)
{
    QImage image;
    DecodeJpeg(bytes, image);
    return image;
}

void DecodeJpeg(std::string_view bytes, QImage& into)
{
    // One decoder per thread, kept: a polled stream of frames sets nothing up per frame.
    static thread_local orvane::jpeg::FrameDecoder decoder;
    decoder.decodeInto(bytes, into);
}

} // namespace orvane::demo
