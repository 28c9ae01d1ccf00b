#pragma once
#include <QImage>
#include <string_view>

namespace orvane::demo {

// Decodes a JPEG (JFIF) frame into a 32-bit picture of its own size. Throws orvane::Error with
// the decoder's message when the bytes are no decodable JPEG. Any thread.
QImage DecodeJpeg(std::string_view bytes);

// The same into a picture the caller keeps from frame to frame: its memory is reused when it is
// already a 32-bit picture of the frame's size and shares it with no other image, which spares
// a video's steady stream of frames an allocation and its page faults each. On an error the
// picture's pixels are undefined (a partly decoded frame).
void DecodeJpeg(std::string_view bytes, QImage& into);

} // namespace orvane::demo
