#pragma once
#include <optional>
#include <string_view>

namespace orvane::media {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Reads the size a JPEG picture's header gives, or nothing when the bytes are not a readable
// JPEG picture (libjpeg-turbo reads the header; nothing is decoded). It keeps one decompressor
// for every picture it reads: one thread at a time.
class JpegHeaderReader final {
public:
    JpegHeaderReader();
    ~JpegHeaderReader();
    JpegHeaderReader(const JpegHeaderReader&) = delete;
    JpegHeaderReader& operator=(const JpegHeaderReader&) = delete;

    std::optional<PictureSize> size(std::string_view bytes);

private:
    void* m_handle; // tjhandle; null when libjpeg-turbo could not make one (every read fails)
};

} // namespace orvane::media
