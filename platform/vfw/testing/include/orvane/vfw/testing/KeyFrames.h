#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::vfw::testing {

// Compressed single key frames for tests, made with the libavcodec encoders: a picture whose top
// half is red and bottom half blue, wrapped as the capture format expects (information header
// with the compression code, the encoder's extra data after its first 40 bytes, then the data).
// compression: "MJPG", "cvid", "CRAM", "FMP4", "XVID", "DIV3" or "H264". Throws
// std::runtime_error when the encoder is missing or fails.
std::vector<std::uint8_t> EncodeKeyFrame(const std::string& compression, int width, int height);

// The information header alone (40 bytes + extra), for hand-made frames.
std::vector<std::uint8_t> InfoHeader(std::uint32_t headerSize, int width, int height, int bitCount,
                                     const std::string& compression);

} // namespace orvane::vfw::testing
