/*
 * Reads a picture's size from its JPEG header with one libjpeg-turbo decompressor, made with the
 * reader and freed with it.
 */
#include "JpegSize.h"

#include <turbojpeg.h>

#include <climits>

namespace orvane::media {

JpegHeaderReader::JpegHeaderReader() : m_handle(tjInitDecompress()) {}

JpegHeaderReader::~JpegHeaderReader()
{
    if (m_handle)
        tjDestroy(m_handle);
}

std::optional<PictureSize> JpegHeaderReader::size(std::string_view bytes)
{
    // The length must fit the unsigned long the C call takes, which is only 32 bits wide on some
    // platforms.
    if (!m_handle || bytes.size() < 4 || bytes.size() > static_cast<std::size_t>(ULONG_MAX))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (tjDecompressHeader3(m_handle, data, static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                            &colourspace)
            != 0
        || width <= 0 || height <= 0)
        return std::nullopt;
    return PictureSize{width, height};
}

} // namespace orvane::media
