#include "orvane/vfw/ImageDecompress.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace orvane::vfw {
namespace {

// Frames come from a server; a damaged one must not flood the program's error output.
void quietLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Larger frames than this are taken as damaged headers rather than allocated. A header of a few
// hundred bytes must not cost hundreds of megabytes and seconds of decoding on the UI thread:
// 4096 x 4096 still takes every camera picture (4K UHD included).
constexpr std::int64_t kMaxPixels = 4096LL * 4096LL;
constexpr std::uint32_t kRgb = 0; // BI_RGB: uncompressed rows

std::uint32_t readU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void writeU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct InfoHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
};

InfoHeader readHeader(const std::uint8_t* p)
{
    InfoHeader h;
    h.width = static_cast<std::int32_t>(readU32(p + 4));
    h.height = static_cast<std::int32_t>(readU32(p + 8));
    h.bitCount = static_cast<std::uint16_t>(p[14] | p[15] << 8);
    h.compression = readU32(p + 16);
    return h;
}

std::size_t dibStride(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3); }

// A packed 24-bit bottom-up DIB of width x height with zeroed pixels.
std::vector<std::uint8_t> newDib(int width, int height)
{
    const std::size_t imageSize = dibStride(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> dib(kInfoHeaderSize + imageSize);
    std::uint8_t* h = dib.data();
    writeU32(h, kInfoHeaderSize);
    writeU32(h + 4, static_cast<std::uint32_t>(width));
    writeU32(h + 8, static_cast<std::uint32_t>(height));
    h[12] = 1;  // planes
    h[14] = 24; // bits per pixel
    writeU32(h + 20, static_cast<std::uint32_t>(imageSize));
    return dib;
}

bool sizeIsSane(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width * height <= kMaxPixels;
}

// Uncompressed 24- or 32-bit rows: re-packed as 24-bit bottom-up rows.
std::optional<std::vector<std::uint8_t>> copyRgb(const InfoHeader& h, std::span<const std::uint8_t> data)
{
    const std::int64_t height = std::llabs(static_cast<std::int64_t>(h.height));
    if (!sizeIsSane(h.width, height) || (h.bitCount != 24 && h.bitCount != 32))
        return std::nullopt;
    const std::size_t bytesPerPixel = h.bitCount / 8;
    const std::size_t inStride = (static_cast<std::size_t>(h.width) * bytesPerPixel + 3) & ~std::size_t(3);
    if (data.size() / inStride < static_cast<std::size_t>(height))
        return std::nullopt;
    auto dib = newDib(h.width, static_cast<int>(height));
    const std::size_t outStride = dibStride(h.width);
    for (std::int64_t row = 0; row < height; ++row) {
        // A negative height means top-down input rows; the output is always bottom-up.
        const std::int64_t inRow = h.height > 0 ? row : height - 1 - row;
        const std::uint8_t* in = data.data() + inRow * inStride;
        std::uint8_t* out = dib.data() + kInfoHeaderSize + row * outStride;
        for (int x = 0; x < h.width; ++x)
            std::memcpy(out + x * 3, in + x * bytesPerPixel, 3);
    }
    return dib;
}

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

std::optional<std::vector<std::uint8_t>> toDib(const AVFrame& frame)
{
    if (!sizeIsSane(frame.width, frame.height) || frame.format < 0)
        return std::nullopt;
    std::unique_ptr<SwsContext, ScaleFree> scale(sws_getContext(
        frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
        AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr));
    if (!scale)
        return std::nullopt;
    auto dib = newDib(frame.width, frame.height);
    const std::size_t stride = dibStride(frame.width);
    // The DIB is bottom-up: start at its last row and walk backwards through memory.
    std::uint8_t* dst[4] = {dib.data() + kInfoHeaderSize + stride * (frame.height - 1), nullptr, nullptr, nullptr};
    const int dstStride[4] = {-static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(scale.get(), frame.data, frame.linesize, 0, frame.height, dst, dstStride) != frame.height)
        return std::nullopt;
    return dib;
}

std::optional<std::vector<std::uint8_t>> decodeWithCodec(const InfoHeader& h, std::span<const std::uint8_t> extra,
                                                         std::span<const std::uint8_t> data)
{
    const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
    const AVCodecID id = av_codec_get_id(tags, h.compression);
    if (id == AV_CODEC_ID_NONE)
        return std::nullopt;
    const AVCodec* codec = avcodec_find_decoder(id);
    if (codec == nullptr)
        return std::nullopt;
    std::unique_ptr<AVCodecContext, CodecContextFree> ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return std::nullopt;
    ctx->width = h.width;
    ctx->height = static_cast<int>(std::llabs(static_cast<std::int64_t>(h.height)));
    ctx->codec_tag = h.compression;
    ctx->bits_per_coded_sample = h.bitCount;
    // One thread: a frame-threaded decoder would hold the single frame back.
    ctx->thread_count = 1;
    if (!extra.empty()) {
        ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (ctx->extradata == nullptr)
            return std::nullopt;
        std::memcpy(ctx->extradata, extra.data(), extra.size());
        ctx->extradata_size = static_cast<int>(extra.size());
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return std::nullopt;

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!packet || !frame || data.size() > static_cast<std::size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE) ||
        av_new_packet(packet.get(), static_cast<int>(data.size())) < 0)
        return std::nullopt;
    if (!data.empty())
        std::memcpy(packet->data, data.data(), data.size());
    packet->flags |= AV_PKT_FLAG_KEY;
    if (avcodec_send_packet(ctx.get(), packet.get()) < 0)
        return std::nullopt;
    int got = avcodec_receive_frame(ctx.get(), frame.get());
    if (got == AVERROR(EAGAIN)) {
        // Decoders with a reordering delay give their one frame only when drained.
        avcodec_send_packet(ctx.get(), nullptr);
        got = avcodec_receive_frame(ctx.get(), frame.get());
    }
    if (got < 0 || frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0)
        return std::nullopt;
    return toDib(*frame);
}

} // namespace

std::optional<std::vector<std::uint8_t>> ImageDecompress(std::span<const std::uint8_t> frame)
{
    quietLibraryLog();
    if (frame.size() < kInfoHeaderSize)
        return std::nullopt;
    const std::uint32_t headerSize = readU32(frame.data());
    // A header that claims to be shorter than the fixed fields, or longer than the body, is damaged.
    if (headerSize < kInfoHeaderSize || headerSize > frame.size())
        return std::nullopt;
    const InfoHeader h = readHeader(frame.data());
    const auto data = frame.subspan(headerSize);
    if (!sizeIsSane(h.width, std::llabs(static_cast<std::int64_t>(h.height))))
        return std::nullopt;
    if (h.compression == kRgb)
        return copyRgb(h, data);
    return decodeWithCodec(h, frame.subspan(kInfoHeaderSize, headerSize - kInfoHeaderSize), data);
}

} // namespace orvane::vfw
