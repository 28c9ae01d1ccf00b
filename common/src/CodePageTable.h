#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::detail {

// The upper half of Windows-1251 as Unicode code points; byte 0x98, which the code page leaves
// unassigned, maps to U+0098 as Windows maps it, so every byte survives a round trip.
extern const char16_t kCp1251High[128];

// Code point to Windows-1251 byte; '?' for a character the code page lacks.
unsigned char unicodeToAnsi(char32_t cp) noexcept;

// Appends the UTF-8 form of a Windows-1251 byte.
void appendUtf8(std::string& out, unsigned char byte);

// Appends utf8 converted to Windows-1251 ('?' for unmappable characters and for each byte of a
// malformed sequence).
void appendAnsi(std::string& out, std::string_view utf8);

} // namespace orvane::detail
