#pragma once
#include <functional>
#include <string>

namespace orvane::media {

// The one load of FFmpeg's muxing library in this process (the functions: FfmpegFunctions.h).

// The file name it is loaded from: "libavformat.so.<major>" of the headers built with.
std::string ffmpegLibraryName();

// Starts the load on a background thread, unless it has started. Throws nothing (without a
// thread to spare it loads on the calling thread).
void startFfmpegLoad();
// Whether the load has ended, well or not, so that the functions come without waiting.
bool ffmpegLoadEnded();

// For tests, while no writer is open: the next load takes `library` instead, and runs
// `beforeLoad` first on the loading thread (a gate that holds the load back).
void restartFfmpegLoadForTesting(std::string library, std::function<void()> beforeLoad = {});

} // namespace orvane::media
