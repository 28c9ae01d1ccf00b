#pragma once
#include <string>
#include <string_view>

namespace orvane {

// Windows-1251 stands in for the machine's 8-bit ANSI code page, in every program alike.
// Texts from the server are held as bytes of this code page; the windows convert back to
// Unicode only to show them. Pure functions, any thread, nothrow (apart from bad_alloc).

// UTF-8 to Windows-1251. A character the code page lacks becomes "?", as the ANSI conversion
// does by default; a malformed UTF-8 sequence becomes one "?" per bad byte.
std::string toAnsi(std::string_view utf8);

// Windows-1251 to UTF-8. Every byte maps (0x98, unassigned in the code page, maps to U+0098 as
// Windows maps it).
std::string fromAnsi(std::string_view ansi);

} // namespace orvane
