#pragma once
#include <string>

#include "Picture.h"

namespace orvane::sim {

// JPEG (JFIF, 4:2:0) encoding with TurboJPEG. Each calling thread keeps its own compressor, so
// any thread may call it. Throws std::runtime_error with TurboJPEG's message on failure.
std::string encodeJpeg(const Picture& picture, int quality = 75);

} // namespace orvane::sim
