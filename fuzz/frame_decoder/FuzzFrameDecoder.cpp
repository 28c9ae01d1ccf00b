// Decodes arbitrary bytes as one compressed frame (information header, codec extra data, data)
// and checks that what comes back is the packed 24-bit DIB block it promises.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "orvane/vfw/ImageDecompress.h"

namespace {
std::int32_t field(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<std::int32_t>(v); // little-endian hosts only, like the format
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto dib = orvane::vfw::ImageDecompress(std::span(data, size));
    if (!dib)
        return 0;
    if (dib->size() < orvane::vfw::kInfoHeaderSize)
        __builtin_trap();
    const std::int64_t width = field(dib->data() + 4);
    const std::int64_t height = field(dib->data() + 8);
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    if (field(dib->data()) != 40 || width <= 0 || height <= 0 ||
        dib->size() != orvane::vfw::kInfoHeaderSize + stride * static_cast<std::size_t>(height))
        __builtin_trap();
    return 0;
}
