/*
 * Paints a two-colour picture, encodes it with libavcodec as a single intra frame and joins
 * header, codec extra data and packet into one byte vector. A table maps the four-letter code to
 * an encoder name and a bit depth. EncodeKeyFrame calls InfoHeader last, because the header size
 * depends on the extra data that exists once the encoder is open. Failures that are detected
 * surface as std::runtime_error, and the unique_ptr deleters release the libav objects on those
 * paths too.
 */
#include "orvane/vfw/testing/KeyFrames.h"

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace orvane::vfw::testing {
namespace {

// The name selects the encoder; bitCount goes into the information header and does not configure
// the encoder.
struct Encoder {
    const char* name;
    int bitCount;
};

// FMP4 and XVID share the mpeg4 encoder and differ in the codec tag alone.
const std::map<std::string, Encoder>& encoders()
{
    static const std::map<std::string, Encoder> table = {
        {"MJPG", {"mjpeg", 24}},   {"cvid", {"cinepak", 24}},  {"CRAM", {"msvideo1", 16}},
        {"FMP4", {"mpeg4", 24}},   {"XVID", {"mpeg4", 24}},    {"DIV3", {"msmpeg4", 24}},
        {"H264", {"libx264", 24}},
    };
    return table;
}

// Writes little-endian whatever the host order: 40 becomes 28 00 00 00. The vector must already
// hold at + 4 bytes, since nothing grows it here.
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Puts the first letter in the lowest byte, so put32 writes the letters back in reading order:
// "MJPG" becomes 0x47504A4D and is stored as 4D 4A 50 47. The uint8_t casts stop a negative char
// from spreading its sign bits over the other letters.
std::uint32_t fourcc(const std::string& code)
{
    if (code.size() != 4)
        throw std::runtime_error("compression code must have four letters");
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

} // namespace

std::vector<std::uint8_t> InfoHeader(std::uint32_t headerSize, int width, int height, int bitCount,
                                     const std::string& compression)
{
    // The vector starts zeroed, so fields not set below stay 0, as do the high bytes of the 16-bit
    // fields at 12 and 14.
    std::vector<std::uint8_t> h(40);
    put32(h, 0, headerSize);
    put32(h, 4, static_cast<std::uint32_t>(width));
    put32(h, 8, static_cast<std::uint32_t>(height));
    h[12] = 1;
    h[14] = static_cast<std::uint8_t>(bitCount);
    // An empty code means uncompressed and is stored as 0; it must not reach fourcc, which throws
    // unless it gets four characters.
    put32(h, 16, compression.empty() ? 0 : fourcc(compression));
    return h;
}

std::vector<std::uint8_t> EncodeKeyFrame(const std::string& compression, int width, int height)
{
    const auto found = encoders().find(compression);
    if (found == encoders().end())
        throw std::runtime_error("no test encoder for " + compression);
    const AVCodec* codec = avcodec_find_encoder_by_name(found->second.name);
    if (codec == nullptr)
        throw std::runtime_error(std::string("encoder missing: ") + found->second.name);

    // avcodec_free_context wants the address of a pointer, so the deleter passes that of its own
    // copy.
    auto freeCtx = [](AVCodecContext* c) { avcodec_free_context(&c); };
    std::unique_ptr<AVCodecContext, decltype(freeCtx)> ctx(avcodec_alloc_context3(codec), freeCtx);
    ctx->width = width;
    ctx->height = height;
    ctx->time_base = AVRational{1, 25};
    ctx->framerate = AVRational{25, 1};
    // Intra-only coding without B-frames lets a single picture stand alone, with no reference to
    // others.
    ctx->gop_size = 1;
    ctx->max_b_frames = 0;
    ctx->pix_fmt = codec->pix_fmts[0];
    // Must be set before avcodec_open2, as must the other settings here.
    ctx->codec_tag = fourcc(compression);
    ctx->thread_count = 1;
    if (compression == "H264") {
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; // SPS/PPS go into the header's extra bytes
        av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        throw std::runtime_error("cannot open encoder " + compression);

    auto freeFrame = [](AVFrame* f) { av_frame_free(&f); };
    std::unique_ptr<AVFrame, decltype(freeFrame)> frame(av_frame_alloc(), freeFrame);
    // av_frame_get_buffer sizes the planes from format, width and height, so these come first.
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        throw std::runtime_error("no frame buffer");

    // Rows are packed without padding, which is why the source stride below is exactly width * 3.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // With height 48, rows 0 to 23 are red and 24 to 47 blue; an odd height gives the
            // extra row to blue.
            const bool top = y < height / 2;
            p[0] = top ? 255 : 0;
            p[1] = 0;
            p[2] = top ? 0 : 255;
        }
    // Source and target sizes are equal, so this converts the pixel format without scaling.
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, ctx->pix_fmt, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    const std::uint8_t* src[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {width * 3, 0, 0, 0};
    sws_scale(sws, src, srcStride, 0, height, frame->data, frame->linesize);
    sws_freeContext(sws);
    frame->pts = 0;
    frame->pict_type = AV_PICTURE_TYPE_I;

    auto freePacket = [](AVPacket* p) { av_packet_free(&p); };
    std::unique_ptr<AVPacket, decltype(freePacket)> packet(av_packet_alloc(), freePacket);
    if (avcodec_send_frame(ctx.get(), frame.get()) < 0)
        throw std::runtime_error("encoder refused the frame");
    int got = avcodec_receive_packet(ctx.get(), packet.get());
    // EAGAIN means the encoder is holding the picture and waits for more input. Sending a null
    // frame starts draining, which makes it hand over what it holds.
    if (got == AVERROR(EAGAIN)) {
        avcodec_send_frame(ctx.get(), nullptr);
        got = avcodec_receive_packet(ctx.get(), packet.get());
    }
    if (got < 0)
        throw std::runtime_error("encoder gave no packet for " + compression);

    // Zero when the encoder has no extra data; the header size is then 40 and the packet follows
    // directly. With 30 extra bytes the size would be 70 and the packet would start at offset 70.
    const std::size_t extra = static_cast<std::size_t>(ctx->extradata_size);
    std::vector<std::uint8_t> body =
        InfoHeader(static_cast<std::uint32_t>(40 + extra), width, height, found->second.bitCount, compression);
    body.insert(body.end(), ctx->extradata, ctx->extradata + extra);
    body.insert(body.end(), packet->data, packet->data + packet->size);
    return body;
}

} // namespace orvane::vfw::testing
