#pragma once
#include <QImage>
#include <string_view>

namespace orvane::demo {

// Decodes a JPEG (JFIF) frame into a 32-bit picture of its own size. Throws orvane::Error with
// the decoder's message when the bytes are no decodable JPEG. Any thread.
QImage DecodeJpeg(std::string_view bytes);

} // namespace orvane::demo
