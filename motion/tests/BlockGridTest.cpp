// The grid's blocks: where a point falls, and a mask as text for a settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "orvane/Error.h"
#include "orvane/motion/BlockGrid.h"

namespace orvane::motion {
namespace {

// Checks blockAt against expected blocks and then against the bounds blockStart gives, so the two
// cannot drift apart unnoticed. At 640 x 360 a block is 40 pixels square, which puts 39 and 40 on
// either side of a border.
TEST(MotionBlockGrid, PointsFallInTheBlockTheDetectorUses) {
    struct Case {
        int x, y, width, height, block;
    } cases[] = {
        {0, 0, 640, 360, 0},
        {639, 359, 640, 360, kBlocks - 1},
        {39, 39, 640, 360, 0},              // last pixel of the first block
        {40, 40, 640, 360, blockIndex(1, 1)},
        {-5, 1000, 640, 360, blockIndex(0, kGridRows - 1)}, // clamped
        {10, 10, 17, 10, blockIndex(10, kGridRows - 1)}, // barely wider than the grid; y clamped
    };
    for (const Case& c : cases) {
        const int block = blockAt(c.x, c.y, c.width, c.height);
        EXPECT_EQ(block, c.block) << c.x << "," << c.y << " in " << c.width << "x" << c.height;
        const int column = block % kGridColumns, row = block / kGridColumns;
        const int cx = std::clamp(c.x, 0, c.width - 1), cy = std::clamp(c.y, 0, c.height - 1);
        // The end is exclusive: for x 10 of width 17, column 10 runs from 10 up to 11, a single
        // pixel.
        EXPECT_TRUE(blockStart(column, kGridColumns, c.width) <= cx && cx < blockStart(column + 1, kGridColumns, c.width));
        EXPECT_TRUE(blockStart(row, kGridRows, c.height) <= cy && cy < blockStart(row + 1, kGridRows, c.height));
    }
}

TEST(MotionBlockGrid, MaskTextRoundTripsAndRejectsAnythingElse) {
    BlockSet mask;
    // The first and last blocks fix the order of digits and bits: block 0 is the low bit of the
    // last character ('1'), the last block the high bit of the first ('8').
    mask.set(0).set(17).set(kBlocks - 1);
    const std::string text = blocksToText(mask);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kBlocks / 4));
    EXPECT_EQ(text.front(), '8');
    EXPECT_EQ(text.back(), '1');
    EXPECT_EQ(blocksFromText(text), mask);
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(blocksFromText(upper), mask);
    EXPECT_EQ(blocksFromText(std::string(kBlocks / 4, '0')), BlockSet());

    // The first three fail on length alone, though \"0f\" holds valid digits; the last has the
    // right length, so it gets as far as the digit check.
    for (const std::string& bad : {std::string(), std::string("0f"), text + "0", std::string(kBlocks / 4 - 1, '0') + "g"})
        EXPECT_THROW(blocksFromText(bad), orvane::Error) << bad;
}

} // namespace
} // namespace orvane::motion
