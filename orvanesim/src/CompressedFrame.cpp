/*
 * Encodes one RGB picture as a single compressed key frame and puts a bitmap info header in front,
 * giving one self-contained block of bytes. The fourcc selects an FFmpeg encoder, its pixel format
 * and the header's bit count; the picture is then converted to that format, encoded by an encoder
 * opened for this one frame, and drained. Codec headers kept outside the frame, as for H264, go
 * between the bitmap header and the frame data. Failures are thrown as runtime_error, and the
 * FFmpeg objects are freed by their unique_ptr deleters on each way out.
 */
#include "CompressedFrame.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace orvane::sim {
namespace {

// The defaults suit the MPEG-4 family and H264; the other codecs override the pixel format, and
// CRAM the bit count as well.
struct CodecChoice {
    const AVCodec* codec = nullptr;
    AVPixelFormat format = AV_PIX_FMT_YUV420P;
    std::uint16_t bitCount = 24;
    bool globalHeader = false;
};

// Throws both for a fourcc not listed and for a listed one whose encoder this FFmpeg build lacks,
// so the caller always gets a usable codec pointer.
CodecChoice choose(std::string_view fourcc) {
    CodecChoice c;
    if (fourcc == "MJPG") {
        c.codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        c.format = AV_PIX_FMT_YUVJ420P;
    } else if (fourcc == "cvid") {
        c.codec = avcodec_find_encoder(AV_CODEC_ID_CINEPAK);
        c.format = AV_PIX_FMT_RGB24;
    } else if (fourcc == "CRAM") {
        c.codec = avcodec_find_encoder(AV_CODEC_ID_MSVIDEO1);
        c.format = AV_PIX_FMT_RGB555;
        c.bitCount = 16;
    } else if (fourcc == "FMP4" || fourcc == "XVID") {
        // Both fourccs share one encoder; the codec tag set before opening and the header's
        // biCompression tell them apart.
        c.codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    } else if (fourcc == "DIV3") {
        c.codec = avcodec_find_encoder(AV_CODEC_ID_MSMPEG4V3);
    } else if (fourcc == "H264") {
        // Asked for by name because the preset and tune set later are libx264's own options, which
        // another H264 encoder might not know.
        c.codec = avcodec_find_encoder_by_name("libx264");
        c.globalHeader = true; // SPS and PPS go into the header, after its 40 bytes
    } else {
        throw std::runtime_error("unknown codec '" + std::string(fourcc) + "'");
    }
    if (!c.codec)
        throw std::runtime_error("no encoder for '" + std::string(fourcc) + "' in this FFmpeg");
    return c;
}

// FFmpeg's free functions for contexts, frames and packets take the address of a pointer and null
// it; here that is the deleter's own copy.
struct ContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Writes the low byte first whatever the host's byte order, so 24 becomes 18 00 in hex. The string
// must already reach past at + 1.
void put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// FFmpeg reports errors as negative codes; zero and positive results pass.
void check(int rc, const char* what) {
    if (rc < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
}

} // namespace

std::string encodeCompressedFrame(std::string_view fourcc, const Picture& picture) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    const CodecChoice choice = choose(fourcc);
    // Clearing the low two bits rounds down to a multiple of 4, which the Cinepak and Video 1
    // encoders demand: a width of 642 becomes 640. Up to three columns on the right and rows at
    // the bottom are cut off, not scaled.
    const int w = picture.width() & ~3, h = picture.height() & ~3;

    std::unique_ptr<AVCodecContext, ContextFree> ctx(avcodec_alloc_context3(choice.codec));
    if (!ctx)
        throw std::runtime_error("out of memory");
    ctx->width = w;
    ctx->height = h;
    ctx->pix_fmt = choice.format;
    ctx->time_base = AVRational{1, 25};
    ctx->framerate = AVRational{25, 1};
    // Each frame is a key frame, with no B-frames and one thread, so that nothing waits for later
    // pictures.
    ctx->gop_size = 1;
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    if (choice.format == AV_PIX_FMT_YUVJ420P)
        ctx->color_range = AVCOL_RANGE_JPEG;
    // Widened before multiplying so that a large picture cannot overflow int; 640 x 480 gives
    // 1228800 bits per second.
    ctx->bit_rate = static_cast<std::int64_t>(w) * h * 4;
    // Has to be set before the encoder is opened, as opening it is what fills extradata.
    if (choice.globalHeader)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (fourcc == "H264") {
        av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
        av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    }
    // The first letter goes into the lowest byte, FFmpeg's order for tags. Indexing four letters
    // is within bounds because choose has rejected any other fourcc.
    if (fourcc == "XVID" || fourcc == "FMP4")
        ctx->codec_tag = static_cast<unsigned>(fourcc[0]) | static_cast<unsigned>(fourcc[1]) << 8 |
                         static_cast<unsigned>(fourcc[2]) << 16 | static_cast<unsigned>(fourcc[3]) << 24;
    check(avcodec_open2(ctx.get(), choice.codec, nullptr), "cannot open encoder");

    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    frame->format = choice.format;
    frame->width = w;
    frame->height = h;
    // Format and size must be set first, since the buffer is laid out from them.
    check(av_frame_get_buffer(frame.get(), 0), "cannot allocate frame");
    std::unique_ptr<SwsContext, ScaleFree> scale(sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, choice.format,
                                                                SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scale)
        throw std::runtime_error("cannot convert pixels for this encoder");
    const std::uint8_t* src[1] = {picture.data()};
    // The stride follows the full picture width, not the rounded w: at 642 pixels rows lie 1926
    // bytes apart though only 1920 are read. Using w would slant the image.
    const int srcStride[1] = {picture.width() * 3};
    sws_scale(scale.get(), src, srcStride, 0, h, frame->data, frame->linesize);
    frame->pts = 0;
    frame->pict_type = AV_PICTURE_TYPE_I;

    check(avcodec_send_frame(ctx.get(), frame.get()), "encoding failed");
    // A null frame ends the stream and makes the encoder hand over what it still holds, so the
    // loop below meets a packet or the end, not a request for more input.
    check(avcodec_send_frame(ctx.get(), nullptr), "encoding failed");
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::string data;
    while (data.empty()) {
        const int rc = avcodec_receive_packet(ctx.get(), packet.get());
        if (rc == AVERROR_EOF)
            break;
        check(rc, "encoding failed");
        // Copied before the unref, which gives up the packet's buffer.
        data.assign(reinterpret_cast<const char*>(packet->data), static_cast<std::size_t>(packet->size));
        av_packet_unref(packet.get());
    }
    if (data.empty())
        throw std::runtime_error("encoder gave no frame");

    const std::size_t extra = choice.globalHeader && ctx->extradata ? static_cast<std::size_t>(ctx->extradata_size) : 0;
    // Zero filled, so the header fields not written below, from byte 24 on, stay zero.
    std::string out(kBitmapInfoHeaderSize + extra, '\0');
    // Counts the codec headers too: with 30 bytes of them it is 70, which is where the frame data
    // starts. biSizeImage counts the frame data alone.
    put32(out, 0, static_cast<std::uint32_t>(kBitmapInfoHeaderSize + extra)); // biSize
    put32(out, 4, static_cast<std::uint32_t>(w));                            // biWidth
    put32(out, 8, static_cast<std::uint32_t>(h));                            // biHeight
    put16(out, 12, 1);                                                       // biPlanes
    put16(out, 14, choice.bitCount);                                         // biBitCount
    std::memcpy(out.data() + 16, fourcc.data(), 4);                          // biCompression
    put32(out, 20, static_cast<std::uint32_t>(data.size()));                 // biSizeImage
    if (extra)
        std::memcpy(out.data() + kBitmapInfoHeaderSize, ctx->extradata, extra);
    out += data;
    return out;
}

} // namespace orvane::sim
