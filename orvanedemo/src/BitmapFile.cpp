#include "BitmapFile.h"

#include <cstring>

#include "orvane/Error.h"

namespace orvane::demo {
namespace {

void put32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(v >> (8 * i));
}

std::uint32_t get32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(p[i]);
    return v;
}

constexpr int kFileHeaderSize = 14;

} // namespace

QByteArray BuildBitmapFile(std::span<const std::uint8_t> dib)
{
    QByteArray file(kFileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    if (dib.size() >= 4)
        put32(file.data() + 10, kFileHeaderSize + get32(file.data() + kFileHeaderSize));
    // The height stays as the block states it: negating it, as the capture format's first
    // readers did, shows every frame upside down.
    return file;
}

QImage LoadBitmapFile(const QByteArray& file)
{
    QImage image;
    if (!image.loadFromData(file, "BMP") || image.isNull())
        throw Error("Bitmap image is not valid");
    return image;
}

} // namespace orvane::demo
