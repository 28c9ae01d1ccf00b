#pragma once
#include <QImage>
#include <string_view>

namespace orvanevideo {

// Decodes a whole JPEG picture into an RGB32 image, strictly: a missing or unreadable header,
// damaged entropy data or a truncated stream all throw orvane::Error with the decoder's message,
// so a damaged frame counts as a failed cycle rather than a half-grey picture. An empty body
// gives a null image (no picture, no failure). Any thread; the decoder is made per call.
QImage DecodeJpegFrame(std::string_view body);

} // namespace orvanevideo
