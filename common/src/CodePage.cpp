/*
 * Converts text between UTF-8 and Windows-1251. One table of the upper 128 bytes drives both
 * directions: appendUtf8 indexes it directly, and unicodeToAnsi searches a reverse table built
 * from it on first use. toAnsi and fromAnsi wrap the appending functions for callers who want a
 * new string. Converting to Windows-1251 loses characters the code page lacks, while the way back
 * keeps every byte.
 */
#include "orvane/CodePage.h"

#include <array>

#include "CodePageTable.h"

namespace orvane::detail {

// Indexed by byte minus 0x80, so the order of the entries is the mapping itself. A new code point
// outside the two windows of ReverseTable would convert to UTF-8 but not back.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

namespace {

// Reverse lookup in two dense windows: U+0080..U+04FF and U+2000..U+21FF hold every code point
// of the table; 0 marks "not in the code page".
struct ReverseTable {
    std::array<unsigned char, 0x480> low{};  // U+0080..U+04FF
    std::array<unsigned char, 0x200> high{}; // U+2000..U+21FF
    ReverseTable() {
        for (int i = 0; i < 128; ++i) {
            const char16_t cp = kCp1251High[i];
            const auto byte = static_cast<unsigned char>(0x80 + i);
            if (cp >= 0x80 && cp < 0x500)
                low[cp - 0x80] = byte;
            else if (cp >= 0x2000 && cp < 0x2200)
                high[cp - 0x2000] = byte;
        }
    }
};

const ReverseTable& reverseTable() {
    // Built once, on the first call; the language makes this initialisation safe when several
    // threads arrive together.
    static const ReverseTable table;
    return table;
}

} // namespace

unsigned char unicodeToAnsi(char32_t cp) noexcept {
    if (cp < 0x80)
        return static_cast<unsigned char>(cp);
    const ReverseTable& table = reverseTable();
    unsigned char byte = 0;
    // ASCII has returned above, so the subtraction cannot go below zero. Code points between the
    // windows or beyond them leave byte at 0.
    if (cp < 0x500)
        byte = table.low[cp - 0x80];
    else if (cp >= 0x2000 && cp < 0x2200)
        byte = table.high[cp - 0x2000];
    // Zero can mean "absent" because U+0000 is answered by the ASCII branch and the table yields
    // bytes from 0x80 up.
    return byte != 0 ? byte : static_cast<unsigned char>('?');
}

void appendUtf8(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    const char32_t cp = kCp1251High[byte - 0x80];
    // Two bytes reach up to U+07FF: byte 0xC0 is U+0410 and becomes D0 90. Byte 0x88 is U+20AC and
    // takes the three-byte branch, giving E2 82 AC.
    if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void appendAnsi(std::string& out, std::string_view utf8) {
    // The result is never longer than the UTF-8 text: write in place, then trim.
    const std::size_t start = out.size();
    // This may reallocate out, so utf8 must not be a view into it.
    out.resize(start + utf8.size());
    char* w = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            *w++ = static_cast<char>(lead);
            ++p;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // The lead byte fixes the length and gives the top bits. Stray continuation bytes, C0, C1
        // and anything above F4 match no branch and keep length 0, which marks them as bad.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            minimum = 0x10000;
        }
        // The length is checked against the bytes left before p[i] is read, so a sequence cut off
        // at the end is not read past.
        bool good = length != 0 && end - p >= length;
        for (int i = 1; good && i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                good = false;
            else
                cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong forms, surrogates and values beyond Unicode. E0 80 AF, for instance,
        // decodes to 0x2F, below the minimum of 0x800.
        if (good && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            good = false;
        if (!good) {
            // One '?' for the bad lead byte; the bytes behind it are looked at afresh.
            *w++ = '?';
            ++p;
            continue;
        }
        *w++ = static_cast<char>(unicodeToAnsi(cp));
        // A well-formed sequence yields one byte whatever its length, so a four-byte emoji becomes
        // a single '?'.
        p += length;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

} // namespace orvane::detail

namespace orvane {

std::string toAnsi(std::string_view utf8) {
    std::string out;
    detail::appendAnsi(out, utf8);
    return out;
}

std::string fromAnsi(std::string_view ansi) {
    std::string out;
    // Enough for two-byte letters; three-byte characters such as the euro sign can still make the
    // string grow.
    out.reserve(ansi.size() * 2);
    for (const char c : ansi)
        detail::appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

} // namespace orvane
