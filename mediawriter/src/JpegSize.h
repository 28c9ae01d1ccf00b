#pragma once
#include <optional>
#include <string_view>

namespace orvane::media {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The size a JPEG picture's header gives, or nothing when the bytes are not a readable JPEG
// picture (libjpeg-turbo reads the header; nothing is decoded). Any thread.
std::optional<PictureSize> jpegPictureSize(std::string_view bytes);

} // namespace orvane::media
