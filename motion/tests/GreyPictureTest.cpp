// Reducing frames of every pixel layout to the detector's small grey picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orvane/Error.h"
#include "orvane/motion/GreyPicture.h"

namespace orvane::motion {
namespace {

// A frame whose left half is pure red and right half pure blue, in the layout asked for, with
// `padding` spare bytes after each row.
std::vector<std::uint8_t> halves(PixelFormat format, int w, int h, int padding) {
    const int bpp = bytesPerPixel(format);
    // The filling stays in the spare bytes after each row, so a reader that ignores the stride
    // would pick up a grey that fits neither half.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>((w * bpp + padding) * h), 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = bytes.data() + static_cast<std::size_t>(y * (w * bpp + padding) + x * bpp);
            const bool red = x < w / 2;
            switch (format) {
            case PixelFormat::Rgb32: {
                // A pixel of this layout is one 32-bit word, alpha highest and blue lowest, in the
                // machine's byte order; it is copied whole, while Rgb24 below is written byte by
                // byte as red, green, blue.
                const std::uint32_t v = red ? 0xFFFF0000u : 0xFF0000FFu;
                std::memcpy(p, &v, 4);
                break;
            }
            case PixelFormat::Rgb24:
                p[0] = red ? 255 : 0, p[1] = 0, p[2] = red ? 0 : 255;
                break;
            case PixelFormat::Grey8:
                // The greys that red and blue reduce to: 255 * 77 / 256 = 76.7, rounded to 77, and
                // 255 * 29 / 256 = 28.9, rounded to 29. One set of expected values therefore
                // serves every layout.
                p[0] = red ? 77 : 29;
                break;
            }
        }
    return bytes;
}

// greyHeight is the expected result: the grey width scaled by the frame's shape, rounded and kept
// within limits. With a width of 64, 150x112 gives 47.8, so 48; 20x4000 would give 12800 and is
// held at kMaxGreyHeight.
struct Layout {
    PixelFormat format;
    int width, height, padding, greyHeight;
};

class MotionGreyLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(MotionGreyLayouts, KeepsShapeAndLumaOfEveryLayout) {
    const Layout l = GetParam();
    const auto bytes = halves(l.format, l.width, l.height, l.padding);
    GreyPicture grey;
    // The stride counts bytes from one row's start to the next, so the padding belongs in it.
    reduceToGrey(FrameView{bytes.data(), l.width, l.height, l.width * bytesPerPixel(l.format) + l.padding, l.format}, grey);
    ASSERT_EQ(grey.width, kGreyWidth);
    ASSERT_EQ(grey.height, l.greyHeight);
    // Red weighs 77/256 of 255, blue 29/256, rounded (the padding bytes, 0xEE, are never read).
    EXPECT_EQ(grey.at(0, 0), 77);
    // This column and the next one checked lie on either side of the colour edge, so their exact
    // values show that the halves are not blended.
    EXPECT_EQ(grey.at(kGreyWidth / 2 - 1, grey.height - 1), 77);
    EXPECT_EQ(grey.at(kGreyWidth / 2, grey.height / 2), 29);
    EXPECT_EQ(grey.at(kGreyWidth - 1, grey.height - 1), 29);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MotionGreyLayouts,
                         ::testing::Values(Layout{PixelFormat::Rgb32, 640, 360, 0, 36},   // 16:9 cell
                                           Layout{PixelFormat::Rgb32, 150, 112, 8, 48},   // padded rows
                                           Layout{PixelFormat::Rgb24, 1920, 1080, 0, 36}, // sampled, not read whole
                                           Layout{PixelFormat::Grey8, 32, 24, 3, 48},     // smaller than the grey picture
                                           Layout{PixelFormat::Rgb32, 640, 40, 0, kMinGreyHeight},
                                           Layout{PixelFormat::Grey8, 20, 4000, 0, kMaxGreyHeight}));

// A square frame gives as many rows as columns, and the single pixel has to be repeated over all
// of them.
TEST(MotionGreyPicture, OnePixelFrameFillsASquarePicture) {
    const std::uint8_t pixel = 99;
    GreyPicture grey;
    reduceToGrey(FrameView{&pixel, 1, 1, 1, PixelFormat::Grey8}, grey);
    ASSERT_EQ(grey.pixels.size(), static_cast<std::size_t>(kGreyWidth * kGreyWidth));
    for (std::uint8_t v : grey.pixels)
        ASSERT_EQ(v, 99);
}

// messagePart needs to be only a piece of the error's text, so a row can pin the numbers that
// matter to it.
struct BadFrame {
    const char* name;
    FrameView frame;
    const char* messagePart;
};

class MotionGreyBadFrames : public ::testing::TestWithParam<BadFrame> {};

TEST_P(MotionGreyBadFrames, ThrowClearErrorAndKeepThePicture) {
    static const std::uint8_t pixels[64] = {};
    FrameView frame = GetParam().frame;
    // The marker address is only compared, never read; real pixels replace it before the call,
    // while the null of the NoPixels row stays. The 64 bytes hold just a 4x4 Rgb32 frame, so a
    // larger size must be refused before pixels are read.
    if (frame.data == reinterpret_cast<const std::uint8_t*>(1))
        frame.data = pixels;
    GreyPicture grey;
    // The picture is filled from a good frame first, so a call that emptied it before throwing
    // would be noticed below.
    reduceToGrey(FrameView{pixels, 4, 4, 4, PixelFormat::Grey8}, grey);
    const GreyPicture before = grey;
    try {
        reduceToGrey(frame, grey);
        FAIL() << "no error";
    } catch (const orvane::Error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos) << e.what();
    }
    EXPECT_EQ(grey.pixels, before.pixels);
}

const auto* const kSome = reinterpret_cast<const std::uint8_t*>(1); // replaced by real pixels

// Each row breaks one rule and keeps the others: Huge has a stride that fits its width (70000 * 4
// = 280000), so its size alone is refused. The short strides miss by one byte: 15 against 4 * 4,
// and 11 against 4 * 3.
INSTANTIATE_TEST_SUITE_P(
    Frames, MotionGreyBadFrames,
    ::testing::Values(BadFrame{"ZeroWidth", {kSome, 0, 4, 16, PixelFormat::Rgb32}, "size 0x4"},
                      BadFrame{"ZeroHeight", {kSome, 4, 0, 16, PixelFormat::Rgb32}, "size 4x0"},
                      BadFrame{"Negative", {kSome, -4, 4, 16, PixelFormat::Rgb32}, "size -4x4"},
                      BadFrame{"Huge", {kSome, 70000, 1, 280000, PixelFormat::Rgb32}, "outside"},
                      BadFrame{"StrideShort", {kSome, 4, 4, 15, PixelFormat::Rgb32}, "stride 15 is shorter than a row of 4 pixels (16 bytes)"},
                      BadFrame{"StrideShortRgb24", {kSome, 4, 4, 11, PixelFormat::Rgb24}, "(12 bytes)"},
                      BadFrame{"NegativeStride", {kSome, 4, 4, -16, PixelFormat::Rgb32}, "stride -16"},
                      BadFrame{"NoPixels", {nullptr, 4, 4, 16, PixelFormat::Rgb32}, "no pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::motion
