#include "orvane/jpeg/FrameDecoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "orvane/Error.h"

namespace {

using orvane::jpeg::FrameDecoder;

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(ORVANE_JPEG_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo site's frame (640 x 480), as it comes from the server, and two damaged copies of it.
struct FrameCase {
    const char* file;
    const char* error; // empty: the frame decodes
    bool headerReadable;
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.file; }
};

class FrameCaseTest : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameCaseTest, DecodesOrFailsWithTheDecodersMessage)
{
    const std::string body = fixture(GetParam().file);
    FrameDecoder decoder;
    std::string error;
    QImage picture;
    try {
        picture = decoder.decode(body);
    } catch (const orvane::Error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, GetParam().error);
    if (error.empty()) {
        // Stray bytes before a marker cost nothing of the picture.
        EXPECT_EQ(picture, FrameDecoder().decode(fixture("demo-frame.jpg")));
    }
    // A failure leaves nothing behind for the next frame.
    EXPECT_EQ(decoder.decode(fixture("demo-frame.jpg")).size(), QSize(640, 480));

    // The header alone fails only a body without one, and with the message a decode gives.
    std::string headerError;
    try {
        decoder.checkHeader(body);
    } catch (const orvane::Error& e) {
        headerError = e.what();
    }
    EXPECT_EQ(headerError, GetParam().headerReadable ? "" : GetParam().error);
    EXPECT_EQ(decoder.decode(fixture("demo-frame.jpg")).size(), QSize(640, 480));
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, FrameCaseTest,
    testing::Values(FrameCase{"demo-frame.jpg", "", true},
                    FrameCase{"extraneous-before-sos.jpg", "", true},
                    FrameCase{"truncated-half.jpg", "JPEG error: Premature end of JPEG file", true},
                    FrameCase{"not-a-jpeg.txt", "JPEG error: Not a JPEG file: starts with 0x6e 0x6f", false}));

TEST(FrameDecoder, EmptyBodyIsNoPicture)
{
    EXPECT_TRUE(FrameDecoder().decode("").isNull());
}

TEST(FrameDecoder, ScalesToTheArea)
{
    const std::string body = fixture("demo-frame.jpg");
    FrameDecoder decoder;
    struct Row {
        QSize area;
        FrameDecoder::Fit fit;
        QSize expected;
    };
    for (const Row& row : {
             Row{QSize(), FrameDecoder::Fit::Cover, QSize(640, 480)},
             Row{QSize(100, 70), FrameDecoder::Fit::Cover, QSize(160, 120)},  // 1/4 covers, 1/8 does not
             Row{QSize(200, 150), FrameDecoder::Fit::Cover, QSize(320, 240)},  // 3/8 would, but is slower than 1/2
             Row{QSize(400, 300), FrameDecoder::Fit::Cover, QSize(640, 480)},  // 5/8 would, but is slower than full
             Row{QSize(400, 300), FrameDecoder::Fit::Exact, QSize(400, 300)},
             Row{QSize(100, 70), FrameDecoder::Fit::Exact, QSize(100, 70)},
             Row{QSize(80, 60), FrameDecoder::Fit::Exact, QSize(80, 60)},      // 1/8 exactly
             Row{QSize(700, 100), FrameDecoder::Fit::Cover, QSize(640, 480)}, // never above full size
             Row{QSize(700, 100), FrameDecoder::Fit::Exact, QSize(640, 480)}, // nor stretched up
             Row{QSize(100, 100), FrameDecoder::Fit::Within, QSize(100, 75)},  // the frame's shape
         }) {
        EXPECT_EQ(decoder.decode(body, row.area, row.fit).size(), row.expected) << row.area.width();
    }
}

TEST(FrameDecoder, PictureStillHeldIsNeverWrittenAgain)
{
    const std::string body = fixture("demo-frame.jpg");
    const std::string other = fixture("other-frame.jpg");
    FrameDecoder decoder;
    for (const FrameDecoder::Fit fit : {FrameDecoder::Fit::Cover, FrameDecoder::Fit::Exact}) {
        const QImage held = decoder.decode(body, QSize(100, 70), fit);
        const QImage copy = held.copy();
        for (int i = 0; i < 3; ++i)
            decoder.decode(other, QSize(100, 70), fit);
        EXPECT_EQ(held, copy);
    }
    QImage kept;
    decoder.decodeInto(body, kept);
    const QImage shared = kept;
    decoder.decodeInto(other, kept); // shared: a new buffer, the old one untouched
    EXPECT_NE(kept, shared);
    EXPECT_EQ(shared, FrameDecoder().decode(body));
}

} // namespace
