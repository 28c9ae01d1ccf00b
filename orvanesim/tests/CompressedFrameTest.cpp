// Every codec's compressed frame decodes from its header and data alone, as the capture
// window's video decoder gets them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "CompressedFrame.h"

namespace orvane::sim {
namespace {

// Reads a little-endian 32-bit value, starting from its highest byte: the bytes A0 00 00 00 give
// 160. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the higher
// ones.
std::uint32_t u32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

struct CodecCase {
    const char* fourcc;
    AVCodecID decoder;
    int bitCount;
};

class CompressedFrames : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CompressedFrames, HeaderDescribesAFrameThatDecodes) {
    const CodecCase c = GetParam();
    Picture picture(160, 120);
    picture.fillBands(3, false);
    picture.drawText(8, 8, 2, c.fourcc);
    const std::string frame = encodeCompressedFrame(c.fourcc, picture);

    // These checks keep the reads and the subtraction of sizes below within the frame: there is a
    // full header, and at least one byte of data follows it.
    ASSERT_GT(frame.size(), kBitmapInfoHeaderSize);
    const std::uint32_t headerSize = u32(frame, 0);
    ASSERT_GE(headerSize, kBitmapInfoHeaderSize);
    ASSERT_LT(headerSize, frame.size());
    EXPECT_EQ(u32(frame, 4), 160u);
    EXPECT_EQ(u32(frame, 8), 120u);
    EXPECT_EQ(frame[12], 1);
    EXPECT_EQ(static_cast<unsigned char>(frame[14]), c.bitCount);
    EXPECT_EQ(frame.substr(16, 4), c.fourcc);
    // The size field counts the picture data alone, without the header or any codec data placed
    // after it.
    EXPECT_EQ(u32(frame, 20), frame.size() - headerSize);
    // H264 is the one case whose header is longer than the fixed structure; its start code must
    // come right after that structure. The length 4 is given because the literal contains null
    // bytes.
    if (std::string(c.fourcc) == "H264")
        EXPECT_EQ(frame.substr(kBitmapInfoHeaderSize, 4), std::string("\0\0\0\1", 4)); // SPS, Annex B
    else
        EXPECT_EQ(headerSize, kBitmapInfoHeaderSize);

    const AVCodec* codec = avcodec_find_decoder(c.decoder);
    ASSERT_NE(codec, nullptr);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(avcodec_alloc_context3(codec),
                                                                   [](AVCodecContext* p) { avcodec_free_context(&p); });
    ctx->width = 160;
    ctx->height = 120;
    ctx->bits_per_coded_sample = c.bitCount;
    // The four characters are copied in their stored order, which is how FFmpeg lays out a codec
    // tag on a little-endian machine.
    std::memcpy(&ctx->codec_tag, frame.data() + 16, 4);
    const std::size_t extra = headerSize - kBitmapInfoHeaderSize;
    if (extra) {
        // FFmpeg needs extradata from its own allocator with zeroed padding behind it, and
        // avcodec_free_context releases it with the context.
        ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(ctx->extradata, frame.data() + kBitmapInfoHeaderSize, extra);
        ctx->extradata_size = static_cast<int>(extra);
    }
    ASSERT_EQ(avcodec_open2(ctx.get(), codec, nullptr), 0);
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    ASSERT_EQ(av_new_packet(packet.get(), static_cast<int>(frame.size() - headerSize)), 0);
    std::memcpy(packet->data, frame.data() + headerSize, frame.size() - headerSize);
    packet->flags |= AV_PKT_FLAG_KEY;
    ASSERT_EQ(avcodec_send_packet(ctx.get(), packet.get()), 0);
    // A null packet starts draining, so a decoder that holds pictures back still hands over this
    // single frame.
    avcodec_send_packet(ctx.get(), nullptr);
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> decoded(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    ASSERT_EQ(avcodec_receive_frame(ctx.get(), decoded.get()), 0);
    EXPECT_EQ(decoded->width, 160);
    EXPECT_EQ(decoded->height, 120);
}

// The codec's four characters become the test name, so a failure names the codec. FMP4 and XVID
// share one decoder and differ in the tag they pass to it.
INSTANTIATE_TEST_SUITE_P(Sim, CompressedFrames,
                         ::testing::Values(CodecCase{"MJPG", AV_CODEC_ID_MJPEG, 24}, CodecCase{"cvid", AV_CODEC_ID_CINEPAK, 24},
                                           CodecCase{"CRAM", AV_CODEC_ID_MSVIDEO1, 16}, CodecCase{"FMP4", AV_CODEC_ID_MPEG4, 24},
                                           CodecCase{"XVID", AV_CODEC_ID_MPEG4, 24},
                                           CodecCase{"DIV3", AV_CODEC_ID_MSMPEG4V3, 24},
                                           CodecCase{"H264", AV_CODEC_ID_H264, 24}),
                         [](const auto& info) { return std::string(info.param.fourcc); });

TEST(SimCompressedFrame, UnknownCodecIsAnError) {
    EXPECT_THROW(encodeCompressedFrame("WXYZ", Picture(32, 32)), std::runtime_error);
}

} // namespace
} // namespace orvane::sim
