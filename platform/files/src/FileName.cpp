#include "orvane/files/FileName.h"

#include <algorithm>
#include <utility>

namespace orvane::files {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// The code point that starts at `text[i]`, advancing `i` past it; kInvalid (one byte consumed)
// for a byte that does not start a well-formed UTF-8 sequence.
char32_t nextCodePoint(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return kInvalid;
    }
    if (i + length > text.size()) {
        ++i;
        return kInvalid;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and numbers past Unicode are not text.
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++i;
        return kInvalid;
    }
    i += length;
    return c;
}

// Unicode's white space, as text tools fold it.
bool isSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
           || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
           || c == 0x3000;
}

bool isRefused(char32_t c)
{
    constexpr std::u32string_view kRefused = U"/\\:*?\"<>|";
    return c == kInvalid || c < 0x20 || (c >= 0x7F && c <= 0x9F) || kRefused.find(c) != std::u32string_view::npos;
}

// The text with its characters cleaned and its spaces folded, at most kMaxSafeNameChars of them;
// the kept characters keep their own bytes.
std::string cleanCharacters(std::string_view text)
{
    std::string out;
    std::size_t characters = 0;
    bool pendingSpace = false;
    for (std::size_t i = 0; i < text.size() && characters < kMaxSafeNameChars;) {
        const std::size_t start = i;
        const char32_t c = nextCodePoint(text, i);
        if (isSpace(c)) {
            pendingSpace = characters > 0;
            continue;
        }
        if (std::exchange(pendingSpace, false)) {
            out += ' ';
            if (++characters == kMaxSafeNameChars)
                break;
        }
        if (isRefused(c))
            out += '_';
        else
            out.append(text.substr(start, i - start));
        ++characters;
    }
    return out;
}

bool isReservedDeviceName(std::string_view stem)
{
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    std::string upper(stem);
    for (char& c : upper)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (std::string_view name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (upper == name)
            return true;
    }
    if (!upper.starts_with("COM") && !upper.starts_with("LPT"))
        return false;
    // COM0..COM9 and LPT0..LPT9, also with the superscript digits Windows reads as digits.
    const std::string_view number = std::string_view(upper).substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\u00B9"
           || number == "\u00B2" || number == "\u00B3";
}

} // namespace

std::string safeFileName(std::string_view text, std::string_view fallback)
{
    std::string name = cleanCharacters(text);
    // Scripts of three or four bytes a character reach the byte bound first: whole characters go.
    while (name.size() > kMaxSafeNameBytes) {
        while ((static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.pop_back();
        name.pop_back();
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    if (name.empty())
        return std::string(fallback);
    const std::size_t stemEnd = std::min(name.find('.'), name.size());
    // One character over the bound at most, and only after a name of a few letters.
    if (isReservedDeviceName(std::string_view(name).substr(0, stemEnd)))
        name.insert(stemEnd, 1, '_');
    return name;
}

} // namespace orvane::files
