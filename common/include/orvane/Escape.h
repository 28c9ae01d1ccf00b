#pragma once
#include <string>
#include <string_view>

namespace orvane {

// Percent-escaping of an object identifier (8-bit text) for a request path. Escapes blank, '#',
// '%', '*', '+', '<', '>', bytes below 0x20 and from 0x80 up, as "%XX" with upper-case digits.
// EscapeObjectId also escapes '/', so the identifier stays one path segment; EscapeObjectPath
// keeps '/', so a name path stays several segments. Everything else, backslash included, is
// copied unchanged.
std::string EscapeObjectId(std::string_view id);
std::string EscapeObjectPath(std::string_view id);

} // namespace orvane
