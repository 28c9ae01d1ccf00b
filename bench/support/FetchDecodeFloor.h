#pragma once
#include <QSize>

#include <chrono>
#include <string>
#include <vector>

#include "orvane/jpeg/FrameDecoder.h"

namespace orvane::bench {

// The work of live picture windows without the windows: threads in one process, each fetching
// over its own keep-alive connection (the core library's HttpClient, as the windows' workers
// do) and decoding each answer at the windows' scale with its own decoder, whose buffers are
// reused from frame to frame.
struct FloorWork {
    std::vector<std::string> Urls; // thread i fetches Urls[i % Urls.size()]
    int Threads = 1;
    QSize Area; // empty: full size
    orvane::jpeg::FrameDecoder::Fit Fit = orvane::jpeg::FrameDecoder::Fit::Cover;
    // Each thread begins a frame at most once a period (a camera's frame interval, for windows
    // that ask no faster than the camera makes frames); zero: back to back.
    std::chrono::milliseconds Period{0};
};

struct FloorFigures {
    double Fps = 0;          // decoded frames a second, all threads together
    double CpuPerFrame = 0;  // the process's CPU seconds per decoded frame
    QSize Picture;           // the size of the pictures decoded
};

// Runs the threads for `seconds` after half a second of warming up (connections open, caches
// warm) and counts the frames decoded in between. Blocks the calling thread; any thread.
// Throws std::runtime_error when a thread failed (its first error's text).
FloorFigures measureFloor(const FloorWork& work, double seconds);

} // namespace orvane::bench
