#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::com {

// A class or interface identifier, laid out as COM lays it out (16 bytes, the first three
// fields in the machine's byte order).
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in either letter case, braces required; nothing when
// the text has any other shape.
std::optional<GUID> parseGuid(std::string_view text);

// The same form with upper-case digits, as registries and type libraries write it.
std::string formatGuid(const GUID& guid);

// For identifiers fixed at compile time; a malformed literal stops the build.
consteval GUID guidLiteral(std::string_view text)
{
    auto hex = [](char c) -> std::uint32_t {
        if (c >= '0' && c <= '9')
            return static_cast<std::uint32_t>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<std::uint32_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<std::uint32_t>(c - 'A' + 10);
        throw "not a hex digit";
    };
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-'
        || text[19] != '-' || text[24] != '-')
        throw "not a GUID";
    auto read = [&](std::size_t pos, std::size_t digits) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < digits; ++i)
            value = value * 16 + hex(text[pos + i]);
        return value;
    };
    GUID g;
    g.Data1 = read(1, 8);
    g.Data2 = static_cast<std::uint16_t>(read(10, 4));
    g.Data3 = static_cast<std::uint16_t>(read(15, 4));
    g.Data4[0] = static_cast<std::uint8_t>(read(20, 2));
    g.Data4[1] = static_cast<std::uint8_t>(read(22, 2));
    for (std::size_t i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<std::uint8_t>(read(25 + 2 * i, 2));
    return g;
}

} // namespace orvane::com
