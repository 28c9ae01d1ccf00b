#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::vfw {

// Decompresses one compressed video frame the way the desktop's codec layer does for a caller
// that names no output format. Input: a device-independent bitmap information header (its first
// 32-bit field is its own size H, at least 40 bytes) followed directly by the compressed data;
// header bytes after the first 40 are the codec's extra data. Output: a packed DIB block
// (40-byte information header, 24-bit pixels, rows bottom-up and padded to 4 bytes, positive
// height) as the codec's default output.
// Nothing comes back when no decoder handles the compression code or the data is damaged; the
// reader never looks past the end of frame. Any thread; no shared state.
std::optional<std::vector<std::uint8_t>> ImageDecompress(std::span<const std::uint8_t> frame);

// Sizes of the information header fields, for callers that build or read them.
inline constexpr std::size_t kInfoHeaderSize = 40;

} // namespace orvane::vfw
