#pragma once
#include <string>
#include <string_view>

#include "Picture.h"

namespace orvane::sim {

// One compressed key frame as the capture window's video decoder takes it: a
// BITMAPINFOHEADER (40 bytes, biSize larger when the codec's extradata, such as H.264's
// parameter sets, follows it) and then the compressed data. fourcc is one of MJPG, cvid, CRAM,
// FMP4, XVID, DIV3, H264. Encoded with libavcodec; any thread; throws std::runtime_error.
std::string encodeCompressedFrame(std::string_view fourcc, const Picture& picture);

constexpr std::size_t kBitmapInfoHeaderSize = 40;

} // namespace orvane::sim
