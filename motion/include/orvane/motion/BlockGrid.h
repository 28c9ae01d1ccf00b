#pragma once
#include <bitset>
#include <string>
#include <string_view>

namespace orvane::motion {

// The grid the picture is judged in: kGridColumns x kGridRows blocks, numbered row after row
// from the top left (block = row * kGridColumns + column).
inline constexpr int kGridColumns = 16;
inline constexpr int kGridRows = 9;
inline constexpr int kBlocks = kGridColumns * kGridRows;

// A set of blocks: the changed blocks of a frame, or a mask of blocks that never count.
using BlockSet = std::bitset<kBlocks>;

constexpr int blockIndex(int column, int row) { return row * kGridColumns + column; }

// The block under a point of a picture of the given size (for editing a mask on the picture);
// points outside are clamped to the nearest block.
int blockAt(int x, int y, int width, int height);

// The first (inclusive) and last (exclusive) pixel of a block's columns or rows in a picture of
// `extent` pixels along that axis: the same split the detector uses.
int blockStart(int index, int count, int extent);

// A block set as text for a settings file: kBlocks / 4 hexadecimal digits, block 0 in the
// lowest bit of the last digit. blocksFromText throws orvane::Error for anything else.
std::string blocksToText(const BlockSet& blocks);
BlockSet blocksFromText(std::string_view text);

} // namespace orvane::motion
