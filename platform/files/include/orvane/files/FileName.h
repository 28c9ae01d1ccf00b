#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::files {

// At most this many characters, and never more than kMaxSafeNameBytes bytes of UTF-8, are kept of
// a name, leaving room for what a caller appends (a time, a suffix) within the 255 bytes a Linux
// file name may have.
inline constexpr std::size_t kMaxSafeNameChars = 100;
inline constexpr std::size_t kMaxSafeNameBytes = 200;

// Makes a free text (a camera's name as a server sends it) into one file name that Linux and
// Windows both accept, in UTF-8, keeping an ordinary name as it is:
// - runs of white space (line breaks included) become one space, none at either end;
// - path separators, the characters Windows refuses in names (: * ? " < > |), control characters
//   and bytes that are not UTF-8 become '_';
// - cut to the bounds above; dots and spaces at the end go (Windows drops them);
// - a reserved device name (CON, PRN, AUX, NUL, COM0..9, LPT0..9, with any extension) gets a '_'
//   after it ("CON.txt" -> "CON_.txt", one character past the bound for such a name at most);
// - nothing left (an empty text, ".."): `fallback`, which the caller gives as a safe name.
// Pure text work: any thread, throws nothing but std::bad_alloc.
std::string safeFileName(std::string_view text, std::string_view fallback);

} // namespace orvane::files
