#pragma once
#include <cstdint>

namespace orvane::sim {

// A 5x7 bitmap font of our own for the texts drawn into frames: digits, upper-case letters (lower
// case is drawn as upper case) and a little punctuation. Each row is 5 bits, most significant bit
// leftmost. Characters without a glyph come back as a filled box.
struct Glyph {
    std::uint8_t rows[7];
};

const Glyph& glyphFor(char c);

} // namespace orvane::sim
