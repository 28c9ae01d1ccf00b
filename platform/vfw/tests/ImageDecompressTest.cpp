/*
 * Checks ImageDecompress from two sides: frames it must turn into a 24-bit bottom-up DIB, and
 * damaged frames for which it must return no value. Good input comes from EncodeKeyFrame or from
 * InfoHeader plus hand-written rows, and the pixel helpers read the result directly from its
 * bytes. The damaged frames mostly start from a plausible frame and spoil one thing, so that a
 * rejection points to that one cause.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "orvane/vfw/ImageDecompress.h"
#include "orvane/vfw/testing/KeyFrames.h"

using orvane::vfw::ImageDecompress;
using orvane::vfw::testing::EncodeKeyFrame;
using orvane::vfw::testing::InfoHeader;

namespace {

// memcpy avoids a misaligned read; the caller must make sure that at + 4 bytes exist.
std::int32_t field32(const std::vector<std::uint8_t>& dib, std::size_t at)
{
    std::int32_t v;
    std::memcpy(&v, dib.data() + at, 4);
    return v;
}

// Members follow the byte order in the DIB, so memoryPixel can fill them straight from p[0] to
// p[2].
struct Bgr {
    int b, g, r;
};

// Pixel of a 24-bit bottom-up DIB, counted in memory order (row 0 is the picture's bottom).
Bgr memoryPixel(const std::vector<std::uint8_t>& dib, int x, int row)
{
    const int width = field32(dib, 4);
    // DIB rows are padded to a multiple of four bytes: width 2 needs 6 bytes and takes 8, width 64
    // needs 192 and takes 192.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    const std::uint8_t* p = dib.data() + 40 + row * stride + x * 3;
    return {p[0], p[1], p[2]};
}

// Wide thresholds instead of exact values, because lossy codecs shift the colours.
bool isRed(Bgr p) { return p.r > 150 && p.b < 100; }
bool isBlue(Bgr p) { return p.b > 150 && p.r < 100; }

} // namespace

class ImageDecompressCodec : public ::testing::TestWithParam<const char*> {};

TEST_P(ImageDecompressCodec, KeyFrameBecomesABottomUpDibWithTheRightPicture)
{
    const auto frame = EncodeKeyFrame(GetParam(), 64, 48);
    const auto dib = ImageDecompress(frame);
    ASSERT_TRUE(dib.has_value());
    EXPECT_EQ(field32(*dib, 0), 40);
    EXPECT_EQ(field32(*dib, 4), 64);
    EXPECT_EQ(field32(*dib, 8), 48);      // positive: rows bottom-up
    EXPECT_EQ((*dib)[14], 24);
    // 40 + 9216 = 9256 bytes, so no codec extra data may remain between header and pixels.
    EXPECT_EQ(dib->size(), 40u + 64u * 3u * 48u);
    EXPECT_TRUE(isBlue(memoryPixel(*dib, 32, 4)));  // bottom of the picture comes first
    EXPECT_TRUE(isRed(memoryPixel(*dib, 32, 43)));
}

INSTANTIATE_TEST_SUITE_P(Codecs, ImageDecompressCodec,
                         ::testing::Values("MJPG", "cvid", "CRAM", "FMP4", "XVID", "DIV3", "H264"));

TEST(ImageDecompress, UncompressedRowsAreCopied)
{
    auto frame = InfoHeader(40, 2, 2, 24, "");
    // Bottom-up input: first row (bottom) blue, second row (top) red, each padded to 8 bytes.
    const std::uint8_t rows[] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
    frame.insert(frame.end(), std::begin(rows), std::end(rows));
    const auto dib = ImageDecompress(frame);
    ASSERT_TRUE(dib.has_value());
    // Column 1 of both rows is read, so a reader that ignored the two padding bytes would find the
    // wrong colour in row 1.
    EXPECT_TRUE(isBlue(memoryPixel(*dib, 1, 0)));
    EXPECT_TRUE(isRed(memoryPixel(*dib, 1, 1)));
}

// A maker function instead of ready bytes: the frame is built while the test runs, so an encoder
// error fails that test and not the registration of the suite. A plain function pointer accepts
// lambdas without captures only.
struct BadFrame {
    const char* name;
    std::vector<std::uint8_t> (*make)();
    friend void PrintTo(const BadFrame& f, std::ostream* os) { *os << f.name; }
};

class ImageDecompressRejects : public ::testing::TestWithParam<BadFrame> {};

TEST_P(ImageDecompressRejects, GivesNothing)
{
    EXPECT_FALSE(ImageDecompress(GetParam().make()).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ImageDecompressRejects,
    ::testing::Values(
        BadFrame{"Empty", [] { return std::vector<std::uint8_t>{}; }},
        BadFrame{"ShorterThanTheFixedHeader", [] { return std::vector<std::uint8_t>(39, 40); }},
        BadFrame{"HeaderSizeBelow40",
                 [] {
                     auto f = EncodeKeyFrame("MJPG", 32, 32);
                     // Overwrites the lowest byte of the little-endian header size.
                     f[0] = 16;
                     return f;
                 }},
        BadFrame{"HeaderSizePastTheBody",
                 [] {
                     auto f = InfoHeader(4000, 32, 32, 24, "MJPG");
                     // Leaves 60 bytes after the fixed header, although the size field claims
                     // 4000.
                     f.resize(100);
                     return f;
                 }},
        BadFrame{"UnknownCompressionCode",
                 [] {
                     auto f = EncodeKeyFrame("MJPG", 32, 32);
                     // Offset 16 holds the compression code; the encoded picture behind it stays
                     // intact.
                     std::memcpy(f.data() + 16, "QQQQ", 4);
                     return f;
                 }},
        BadFrame{"GarbageData",
                 [] {
                     auto f = InfoHeader(40, 32, 32, 24, "MJPG");
                     // The header is well formed here, so the payload alone has to cause the
                     // rejection.
                     f.insert(f.end(), 200, 0x5A);
                     return f;
                 }},
        BadFrame{"HugeDimensions",
                 [] {
                     auto f = EncodeKeyFrame("MJPG", 32, 32);
                     // Byte 6 is the third byte of the width: 32 becomes 0x7F0020, which is
                     // 8323104.
                     f[6] = 0x7F; // width in the millions
                     return f;
                 }},
        BadFrame{"UncompressedRowsMissing",
                 [] {
                     auto f = InfoHeader(40, 16, 16, 24, "");
                     // 16 rows of 48 bytes would need 768 bytes; 10 are given.
                     f.insert(f.end(), 10, 0);
                     return f;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });
