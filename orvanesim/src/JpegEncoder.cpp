/*
 * Compresses an RGB picture into a JPEG string, with one TurboJPEG handle per thread that is freed
 * when the thread ends.
 */
#include "JpegEncoder.h"

#include <stdexcept>

#include <turbojpeg.h>

namespace orvane::sim {
namespace {

struct Compressor {
    tjhandle handle = tjInitCompress();
    ~Compressor() {
        if (handle)
            tjDestroy(handle);
    }
};

} // namespace

std::string encodeJpeg(const Picture& picture, int quality) {
    thread_local Compressor compressor;
    if (!compressor.handle)
        throw std::runtime_error("TurboJPEG: cannot create a compressor");
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A null buffer makes TurboJPEG allocate the output, which tjFree must release; pitch 0 means
    // rows without padding.
    const int rc = tjCompress2(compressor.handle, picture.data(), picture.width(), 0,
                               picture.height(), TJPF_RGB, &out, &size, TJSAMP_420, quality,
                               TJFLAG_FASTDCT);
    if (rc != 0) {
        const std::string message = tjGetErrorStr2(compressor.handle);
        tjFree(out);
        throw std::runtime_error("TurboJPEG: " + message);
    }
    std::string jpeg(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    return jpeg;
}

} // namespace orvane::sim
