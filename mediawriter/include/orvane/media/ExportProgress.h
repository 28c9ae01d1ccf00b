#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvane::media {

// One source as an export or a recording asks for it and names it.
struct ExportSource {
    std::string moniker;     // ANSI, as it goes into a request
    std::string displayName; // UTF-8, for messages
};

// How far a job has come. A copy: the receiver may keep it.
struct ExportProgress {
    std::int64_t frames = 0;  // pictures written
    std::uint64_t bytes = 0;  // the file's size so far
    std::chrono::milliseconds elapsed{0};
    double framesPerSecond = 0;
    // The frames the job will have asked for at its end, when every segment has a last frame
    // (a range export cut to a period); none when the server's end decides.
    std::optional<std::int64_t> expectedFrames;
    bool finished = false; // the last report, made once the file is closed
};

// Called on the thread that runs the job, at most a few times a second and once more when the
// file is closed (finished set). It must return soon: the job waits for it. A window hands the
// copy to its UI thread (a queued call); it must not touch widgets itself. An exception from
// it ends the job as Failed with its text.
using ProgressCallback = std::function<void(const ExportProgress&)>;

} // namespace orvane::media
