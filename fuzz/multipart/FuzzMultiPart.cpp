// Feeds arbitrary bytes to the capture window's reading of an answer without a window: the first
// line is the content type, the rest the body. The dispatch follows the window's own (JPEG, XML,
// multipart with the zones drawn afterwards, other pictures through the frame decoder, nested
// multipart bounded the same way), with the window's state reduced to a picture and the last XML.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "BitmapFile.h"
#include "JpegDecoder.h"
#include "MotionZones.h"
#include "MultiPartReader.h"
#include "orvane/Error.h"
#include "orvane/vfw/ImageDecompress.h"

namespace {

constexpr int kMaxDepth = 8;

struct Window {
    QImage picture{16, 12, QImage::Format_RGB32};
    std::string lastXml;
    int depth = 0;

    void parse(std::string_view type, std::string_view body) {
        const auto has = [&](std::string_view word) { return type.find(word) != std::string_view::npos; };
        if (has("image/jpeg")) {
            picture = orvane::demo::DecodeJpeg(body);
        } else if (has("text/xml")) {
            lastXml.assign(body);
        } else if (has("multipart")) {
            if (depth >= kMaxDepth)
                return;
            ++depth;
            std::string part;
            try {
                orvane::demo::ReadMultiPart(body, [&](std::string_view t, std::string_view bytes) {
                    part.assign(bytes);
                    parse(t, part);
                });
            } catch (...) {
                --depth;
                throw;
            }
            --depth;
            orvane::demo::DrawMotionZones(picture, lastXml);
        } else if (has("image/")) {
            const auto dib = orvane::vfw::ImageDecompress(
                std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
            if (dib)
                picture = orvane::demo::LoadBitmapFile(orvane::demo::BuildBitmapFile(*dib));
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string_view type = eol == std::string_view::npos ? "multipart/mixed" : input.substr(0, eol);
    const std::string_view body = eol == std::string_view::npos ? input : input.substr(eol + 1);
    Window window;
    try {
        window.parse(type, body);
    } catch (const orvane::Error&) {
    }
    return 0;
}
