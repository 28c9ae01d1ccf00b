/*
 * Converts GUIDs between their 16-byte value and the braced 38-character text form. Parsing checks
 * the shape, gathers the bytes in text order and builds the fields from them; formatting prints
 * the fields in that same order, in upper case, so its result parses back to the same value.
 */
#include "orvane/com/Guid.h"

#include <cstdio>

namespace orvane::com {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<GUID> parseGuid(std::string_view text)
{
    // The size is checked first because the fixed dash positions below index the text directly.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    for (std::size_t dash : {9u, 14u, 19u, 24u}) {
        if (text[dash] != '-')
            return std::nullopt;
    }
    std::uint8_t bytes[16];
    std::size_t n = 0;
    // Takes two digits a turn, the extra ++i skipping the second. The digit groups (8, 4, 4, 4,
    // 12) are all even, so no pair straddles a dash.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24)
            continue;
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[n++] = static_cast<std::uint8_t>(high * 16 + low);
        ++i;
    }
    if (n != 16)
        return std::nullopt;
    GUID g;
    // Shifts make the value independent of the machine's byte order: D1 C0 97 1F gives 0xD1C0971F.
    g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16)
              | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    return g;
}

std::string formatGuid(const GUID& g)
{
    char buffer[39];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buffer;
}

} // namespace orvane::com
