/*
 * Splits a frame into the grid's blocks and turns a set of blocks into text and back. blockStart
 * defines where a block begins and blockAt inverts it, so a point lands in the block whose pixels
 * surround it. blocksToText and blocksFromText share one digit order; change them together, or
 * text already written selects other blocks.
 */
#include "orvane/motion/BlockGrid.h"

#include <algorithm>

#include "orvane/Error.h"

namespace orvane::motion {

// Rounding down keeps block sizes within one pixel of each other, and index == count gives extent,
// the end of the last block.
int blockStart(int index, int count, int extent) {
    return static_cast<int>(static_cast<long long>(index) * extent / count);
}

int blockAt(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return 0;
    const int cx = std::clamp(x, 0, width - 1), cy = std::clamp(y, 0, height - 1);
    // The block whose [start, next start) holds the point, by the same split as blockStart.
    int column = static_cast<int>((static_cast<long long>(cx) + 1) * kGridColumns / width);
    // The guess is never too low, so stepping down is enough: x 39 of 640 in 16 columns guesses 1,
    // whose start 40 lies past it, which leaves 0.
    while (column > 0 && blockStart(column, kGridColumns, width) > cx)
        --column;
    column = std::min(column, kGridColumns - 1);
    int row = static_cast<int>((static_cast<long long>(cy) + 1) * kGridRows / height);
    while (row > 0 && blockStart(row, kGridRows, height) > cy)
        --row;
    row = std::min(row, kGridRows - 1);
    return blockIndex(column, row);
}

std::string blocksToText(const BlockSet& blocks) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(kBlocks / 4, '0');
    for (int digit = 0; digit < kBlocks / 4; ++digit) {
        unsigned v = 0;
        for (int bit = 0; bit < 4; ++bit)
            if (blocks[static_cast<std::size_t>(digit * 4 + bit)])
                v |= 1u << bit;
        // Digits fill from the end: block 17 is bit 1 of digit 4, a '2' in the fifth character
        // from the right.
        text[text.size() - 1 - static_cast<std::size_t>(digit)] = kDigits[v];
    }
    return text;
}

BlockSet blocksFromText(std::string_view text) {
    if (text.size() != kBlocks / 4)
        throw Error("motion mask: expected " + std::to_string(kBlocks / 4) + " hexadecimal digits, got " +
                    std::to_string(text.size()) + " characters");
    BlockSet blocks;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[text.size() - 1 - i];
        unsigned v = 0;
        if (c >= '0' && c <= '9')
            v = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v = static_cast<unsigned>(c - 'A' + 10);
        else
            throw Error(std::string("motion mask: '") + c + "' is not a hexadecimal digit");
        for (unsigned bit = 0; bit < 4; ++bit)
            if (v & (1u << bit))
                blocks.set(i * 4 + bit);
    }
    return blocks;
}

} // namespace orvane::motion
