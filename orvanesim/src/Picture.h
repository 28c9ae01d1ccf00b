#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::sim {

// A packed 24-bit RGB picture, top row first, that the frame renderer draws into and the
// encoders read. Plain value type; not shared between threads.
class Picture final {
public:
    Picture(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::uint8_t* data() const { return m_pixels.data(); }
    std::uint8_t* data() { return m_pixels.data(); }

    // Diagonal colour bands that move with phase, so consecutive frames differ everywhere.
    void fillBands(std::uint32_t phase, bool grey);
    void fillRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void frameRect(int x, int y, int w, int h, int thickness, std::uint8_t r, std::uint8_t g,
                   std::uint8_t b);
    // Draws UTF-8 text with the built-in font at pixel size scale, on a dark box so it stays
    // legible over any background; Cyrillic letters are spelt in Latin ones.
    void drawText(int x, int y, int scale, std::string_view utf8);

    static int textWidth(std::string_view utf8, int scale);

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

// Cyrillic letters spelt with Latin ones, other characters outside ASCII as "?".
std::string latinForDrawing(std::string_view utf8);

} // namespace orvane::sim
