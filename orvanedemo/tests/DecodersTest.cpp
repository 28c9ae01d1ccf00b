/*
 * Small inputs built in memory go through the demo's picture code, and the resulting pixels are
 * checked. Motion zones are drawn over a black frame, a DIB block is wrapped as a bitmap file and
 * loaded back, encoded key frames are decompressed and loaded the same way, and JPEG data is
 * decoded. Colours that pass through drawing or a codec are judged by thresholds rather than exact
 * values. Errors show in two ways: DrawMotionZones returns the number of zones it drew before
 * stopping, while LoadBitmapFile and DecodeJpeg throw orvane::Error.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <cstring>

#include "BitmapFile.h"
#include "JpegDecoder.h"
#include "MotionZones.h"
#include "orvane/Error.h"
#include "orvane/vfw/ImageDecompress.h"
#include "orvane/vfw/testing/KeyFrames.h"
#include "support/TestJpeg.h"

using namespace orvane::demo;

namespace {

// The three colour tests leave a gap between 60 and 200, so a blended pixel counts as none of them
// instead of being taken for the nearest colour.
bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool isWhite(QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; }
bool isBlack(QRgb p) { return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; }

QImage blackFrame()
{
    QImage frame(100, 100, QImage::Format_RGB32);
    frame.fill(Qt::black);
    return frame;
}

std::string zones(const std::string& inner)
{
    return "<info><MotionDetector>" + inner + "</MotionDetector></info>";
}

} // namespace

TEST(MotionZones, ZoneIsOutlinedInRedAndHatchedInWhiteWithThePictureBetween)
{
    QImage frame = blackFrame();
    ASSERT_EQ(DrawMotionZones(frame, zones(R"(<zone x="10" y="20" width="30" height="40"/>)")), 1);
    EXPECT_TRUE(isRed(frame.pixel(10, 40)));  // left edge
    EXPECT_TRUE(isRed(frame.pixel(40, 40)));  // right edge at x + width
    EXPECT_TRUE(isRed(frame.pixel(25, 20)));  // top edge
    EXPECT_TRUE(isRed(frame.pixel(25, 60)));  // bottom edge at y + height
    int white = 0;
    int black = 0;
    // The scan covers columns 13 to 37 and rows 23 to 57, clear of the outline at 10, 40, 20 and
    // 60. Of these 875 pixels more than 20 must be white and more than 200 black, so both a
    // missing hatch and a solid fill fail.
    for (int y = 23; y < 58; ++y)
        for (int x = 13; x < 38; ++x) {
            white += isWhite(frame.pixel(x, y));
            black += isBlack(frame.pixel(x, y));
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(black, 200);
    EXPECT_TRUE(isBlack(frame.pixel(5, 5)));
    EXPECT_TRUE(isBlack(frame.pixel(70, 80)));
    // The vertical ends come in as 60 and 20 and are put in order. The far edges are exclusive, so
    // 40 and 60 become 39 and 59, which as inclusive QRect corners give a size of 30 by 40.
    EXPECT_EQ(ZoneRect(10, 60, 40, 20), QRect(QPoint(10, 20), QPoint(39, 59)));
}

struct ZoneCase {
    const char* name;
    std::string document;
    int drawn;
    // GoogleTest finds this by argument lookup and prints the case name; otherwise a failure would
    // dump the struct's raw bytes.
    friend void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }
};

class MotionZonesCount : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(MotionZonesCount, StopsSilentlyAtTheFirstError)
{
    QImage frame = blackFrame();
    EXPECT_EQ(DrawMotionZones(frame, GetParam().document), GetParam().drawn);
}

// Zones before the error stay drawn and those after it are not reached: in ThirdZoneWithoutHeight
// the last zone is valid, yet the count is 2. In SumOutOfRange x alone fits a 32-bit int, but
// adding the width of 5 does not. The element's name plays no part, only its attributes.
INSTANTIATE_TEST_SUITE_P(
    Documents, MotionZonesCount,
    ::testing::Values(
        ZoneCase{"ThirdZoneWithoutHeight",
                 zones(R"(<a x="1" y="1" width="5" height="5"/><b x="9" y="9" width="5" height="5"/><c x="20" y="20" width="5"/><d x="30" y="30" width="5" height="5"/>)"),
                 2},
        ZoneCase{"NotANumber", zones(R"(<a x="1" y="1" width="5" height="5"/><b x="one" y="1" width="5" height="5"/>)"), 1},
        ZoneCase{"SumOutOfRange", zones(R"(<a x="2147483647" y="1" width="5" height="5"/>)"), 0},
        ZoneCase{"NoDetector", "<info><Other/></info>", 0},
        ZoneCase{"NoDocument", "", 0},
        ZoneCase{"BadXml", "<info><MotionDetector><a x=", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapFile, HeaderPointsPastTheBlockHeaderAndTheRowsKeepTheirDeclaredOrder)
{
    // A 2x2 24-bit bottom-up block: memory row 0 (the bottom by its header) blue, row 1 red.
    std::vector<std::uint8_t> dib(40 + 16, 0);
    // The header fields are little-endian and the vector starts zeroed, so setting the low byte is
    // enough. The positive height is what marks the block as bottom-up.
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 24;
    // Pixels are stored blue, green, red. Two of them take 6 bytes, and each row is padded to 8
    // because DIB rows end on a 4-byte boundary, hence the 16 bytes after the header.
    const std::uint8_t rows[] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
    std::memcpy(dib.data() + 40, rows, sizeof rows);

    const QByteArray file = BuildBitmapFile(dib);
    ASSERT_EQ(file.size(), 14 + 56);
    EXPECT_EQ(file.left(2), QByteArray("BM"));
    EXPECT_EQ(file.mid(2, 8), QByteArray(8, '\0'));
    // 0x36 is 54, the 14-byte file header plus the 40-byte block header. The length is passed
    // explicitly because QByteArray would otherwise stop at the first zero byte.
    EXPECT_EQ(file.mid(10, 4), QByteArray("\x36\0\0\0", 4));
    EXPECT_EQ(file.mid(14), QByteArray(reinterpret_cast<const char*>(dib.data()), 56)); // the block unchanged

    const QImage picture = LoadBitmapFile(file);
    ASSERT_EQ(picture.size(), QSize(2, 2));
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::red)); // the top, as the header says
    EXPECT_EQ(QColor(picture.pixel(0, 1)), QColor(Qt::blue));
}

// Every codec of the demo site, from an encoded key frame whose top half is red and bottom half
// blue to the picture the capture window shows: a flip anywhere on the way (the decoder's row
// order or the bitmap file's height) turns the colours round.
class CompressedFrameOrientation : public ::testing::TestWithParam<const char*> {};

TEST_P(CompressedFrameOrientation, TopStaysTop)
{
    const auto frame = orvane::vfw::testing::EncodeKeyFrame(GetParam(), 64, 48);
    const auto dib = orvane::vfw::ImageDecompress(frame);
    ASSERT_TRUE(dib.has_value());
    const QImage picture = LoadBitmapFile(BuildBitmapFile(*dib));
    ASSERT_EQ(picture.size(), QSize(64, 48));
    const auto reddish = [](QRgb p) { return qRed(p) > 150 && qBlue(p) < 100; };
    const auto bluish = [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 100; };
    // The samples lie near both sides and in the middle, at rows 4 and 43, far from the colour
    // seam at row 24 where lossy codecs blend the halves.
    for (const int x : {4, 32, 59}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(reddish(picture.pixel(x, 4))) << std::hex << picture.pixel(x, 4);
        EXPECT_TRUE(bluish(picture.pixel(x, 43))) << std::hex << picture.pixel(x, 43);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CompressedFrameOrientation,
                         ::testing::Values("MJPG", "cvid", "CRAM", "FMP4", "XVID", "DIV3", "H264"));

TEST(BitmapFile, ABlockThatIsNoBitmapFailsToLoad)
{
    const std::vector<std::uint8_t> junk(60, 0x11);
    // A plain try block is used so that the message can be compared as well as the type.
    try {
        LoadBitmapFile(BuildBitmapFile(junk));
        FAIL() << "no error";
    } catch (const orvane::Error& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
}

TEST(JpegDecoder, DecodesAFrameAtItsOwnSize)
{
    const QImage picture = DecodeJpeg(orvane::demo::testing::EncodeJpeg(orvane::demo::testing::RedOverBlue(64, 48)));
    ASSERT_EQ(picture.size(), QSize(64, 48));
    EXPECT_TRUE(isRed(picture.pixel(32, 4)));
    EXPECT_GT(qBlue(picture.pixel(32, 44)), 200);
}

TEST(JpegDecoder, DamagedOrTruncatedDataFails)
{
    const std::string good = orvane::demo::testing::EncodeJpeg(orvane::demo::testing::RedOverBlue(64, 48));
    // The half-length copy still begins as a proper JPEG, so the decoder must report the missing
    // data and not return a partly filled picture.
    for (const std::string& bad : {std::string("not a jpeg"), good.substr(0, good.size() / 2), std::string()}) {
        EXPECT_THROW(DecodeJpeg(bad), orvane::Error);
    }
}
