/*
 * Draws into a packed RGB buffer in memory: diagonal bands, filled and outlined rectangles, and
 * text in the built-in font. Outlines, text boxes and glyph pixels all go through fillRect, which
 * clips to the picture, so they may lie partly or wholly outside it. fillBands overwrites the
 * whole buffer and so has to run before anything that should stay visible on top. Measuring and
 * drawing text both convert it with latinForDrawing first, so they agree on its length.
 */
#include "Picture.h"

#include <algorithm>

#include "Font.h"

namespace orvane::sim {

// Sizes below 1 are raised to 1, so the buffer is never empty; its pixels start out black.
Picture::Picture(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 3) {}

void Picture::fillBands(std::uint32_t phase, bool grey) {
    // One row is computed per 8 distinct diagonal offsets; each row is a shifted copy of a
    // precomputed band strip, which keeps a 1920x1080 fill to a few memcpy-like loops.
    const int period = 256;
    // Pixel (x, y) takes strip entry x + height - 1 - y, so the colour is constant along each
    // diagonal. The highest entry read is width + height - 2, which lies inside the strip.
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(m_width + m_height + period) * 3);
    for (std::size_t i = 0; i < strip.size() / 3; ++i) {
        // Each phase step moves the bands 4 pixels to the left; after 64 steps (64 * 4 = 256) the
        // picture repeats.
        const auto t = static_cast<std::uint32_t>(i + phase * 4);
        const std::uint8_t v = static_cast<std::uint8_t>(t & 0xFF);
        if (grey) {
            const std::uint8_t g = static_cast<std::uint8_t>(64 + (v >> 2));
            strip[i * 3] = strip[i * 3 + 1] = strip[i * 3 + 2] = g;
        } else {
            strip[i * 3] = static_cast<std::uint8_t>(v);
            strip[i * 3 + 1] = static_cast<std::uint8_t>(255 - v);
            strip[i * 3 + 2] = static_cast<std::uint8_t>((v * 2) & 0xFF);
        }
    }
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* src = strip.data() + static_cast<std::size_t>(m_height - 1 - y) * 3;
        std::copy(src, src + static_cast<std::size_t>(m_width) * 3,
                  m_pixels.data() + static_cast<std::size_t>(y) * m_width * 3);
    }
}

void Picture::fillRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Both edges are clamped, not the width: x = -5 with w = 20 fills columns 0 to 14. A rectangle
    // wholly outside gives x0 == x1 and draws nothing.
    const int x0 = std::clamp(x, 0, m_width), x1 = std::clamp(x + w, 0, m_width);
    const int y0 = std::clamp(y, 0, m_height), y1 = std::clamp(y + h, 0, m_height);
    for (int yy = y0; yy < y1; ++yy) {
        std::uint8_t* p = m_pixels.data() + (static_cast<std::size_t>(yy) * m_width + x0) * 3;
        for (int xx = x0; xx < x1; ++xx) {
            *p++ = r;
            *p++ = g;
            *p++ = b;
        }
    }
}

void Picture::frameRect(int x, int y, int w, int h, int t, std::uint8_t r, std::uint8_t g,
                        std::uint8_t b) {
    fillRect(x, y, w, t, r, g, b);
    fillRect(x, y + h - t, w, t, r, g, b);
    fillRect(x, y, t, h, r, g, b);
    fillRect(x + w - t, y, t, h, r, g, b);
}

int Picture::textWidth(std::string_view utf8, int scale) {
    // A cell is 5 glyph columns plus 1 of spacing. Cells are counted after the conversion, so a
    // Cyrillic letter spelt "ZH" takes two.
    return static_cast<int>(latinForDrawing(utf8).size()) * 6 * scale;
}

void Picture::drawText(int x, int y, int scale, std::string_view utf8) {
    const std::string text = latinForDrawing(utf8);
    // The box leaves a margin of one font pixel around the text: 7 glyph rows plus 2 make the 9 in
    // its height.
    const int w = static_cast<int>(text.size()) * 6 * scale + 2 * scale;
    fillRect(x - scale, y - scale, w, 9 * scale, 0, 0, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyphFor(text[i]);
        const int gx = x + static_cast<int>(i) * 6 * scale;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph.rows[row] & (0x10 >> col))
                    fillRect(gx + col * scale, y + row * scale, scale, scale, 255, 255, 255);
    }
}

std::string latinForDrawing(std::string_view utf8) {
    static const char* const kCyrillic[32] = {"A", "B", "V", "G", "D", "E", "ZH", "Z",
                                              "I", "J", "K", "L", "M", "N", "O", "P",
                                              "R", "S", "T", "U", "F", "H", "C", "CH",
                                              "SH", "SCH", "'", "Y", "'", "E", "YU", "YA"};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Only two-byte sequences are decoded. Longer ones are skipped whole and give one "?", and
        // a stray continuation byte counts as length 1.
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        unsigned cp = 0;
        if (len == 2 && i + 1 < utf8.size())
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
        // Capitals (0x410 to 0x42F) and small letters (0x430 to 0x44F) share the table: 0x416 and
        // 0x436 both give index 6, "ZH".
        if (cp >= 0x410 && cp <= 0x44F)
            out += kCyrillic[(cp - 0x410) % 32];
        else if (cp == 0x401 || cp == 0x451)
            out += "YO";
        else
            out += '?';
        i += static_cast<std::size_t>(len);
    }
    return out;
}

} // namespace orvane::sim
