#pragma once
#include <string>

namespace orvanevideo::testkit {

// A small baseline JPEG of the given size (a colour gradient), made with the JPEG encoder.
std::string MakeJpeg(int width, int height, int quality = 80);

// The same picture with its entropy-coded data cut off half way (no end-of-image marker).
std::string TruncatedJpeg(int width, int height);

} // namespace orvanevideo::testkit
