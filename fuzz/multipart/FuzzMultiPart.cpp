// Feeds arbitrary bytes to the capture window's reading of an answer without a window: the first
// line is the content type, the rest the body, read by the window's own dispatch (JPEG, XML,
// multipart with the zones drawn afterwards, other pictures through the frame decoder).
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "BitmapFile.h"
#include "ContentDispatch.h"
#include "JpegDecoder.h"
#include "MotionZones.h"
#include "MultiPartReader.h"
#include "orvane/Error.h"
#include "orvane/vfw/ImageDecompress.h"

namespace {

// The window's state reduced to its picture and the last XML; the readers are the window's own.
struct Window final : orvane::demo::ContentSink {
    QImage picture{16, 12, QImage::Format_RGB32};
    QImage spare;
    std::string lastXml;

    void ShowCaption(std::string_view) override {}
    void ParseJPEG(std::string_view body) override {
        orvane::demo::DecodeJpeg(body, spare);
        std::swap(picture, spare);
    }
    void ParseXML(std::string_view body) override { lastXml.assign(body); }
    void ParseVFW(std::string_view body) override {
        const auto dib = orvane::vfw::ImageDecompress(
            std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        if (dib)
            picture = orvane::demo::LoadBitmapFile(orvane::demo::BuildBitmapFile(*dib));
    }
    void UpdateByXML() override { orvane::demo::DrawMotionZones(picture, lastXml); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string_view type = eol == std::string_view::npos ? "multipart/mixed" : input.substr(0, eol);
    const std::string_view body = eol == std::string_view::npos ? input : input.substr(eol + 1);
    Window window;
    try {
        orvane::demo::ContentDispatch(window).Parse(type, body);
    } catch (const orvane::Error&) {
    }
    return 0;
}
