/*
 * Sums the progress of all sources into one line of text, with an expected end when one is given
 * or can be worked out.
 */
#include "ProgressLine.h"

#include <cstdio>

#include "orvane/files/LocalTime.h"

namespace orvaneexport {

std::string ProgressLineText(const std::vector<orvane::media::ExportProgress>& progress,
                             std::optional<std::chrono::system_clock::time_point> liveEnd,
                             std::chrono::system_clock::time_point now)
{
    std::int64_t frames = 0;
    std::uint64_t bytes = 0;
    double rate = 0;
    std::int64_t remaining = 0;
    bool remainingKnown = !liveEnd;
    for (const orvane::media::ExportProgress& one : progress) {
        frames += one.frames;
        bytes += one.bytes;
        // Finished sources count in the totals but no longer in the speed.
        if (!one.finished)
            rate += one.framesPerSecond;
        // A source past its expected count adds 0, not a negative number. One running source
        // without an expected count makes the end unknown.
        if (one.expectedFrames && !one.finished)
            remaining += std::max<std::int64_t>(0, *one.expectedFrames - one.frames);
        else if (!one.finished)
            remainingKnown = false;
    }
    char text[160];
    std::snprintf(text, sizeof text, "%lld frames, %.1f MB, %.1f frames/s", static_cast<long long>(frames),
                  static_cast<double>(bytes) / 1e6, rate);
    std::string line = text;
    std::optional<std::chrono::system_clock::time_point> end = liveEnd;
    // With 1000 frames left at 50 frames/s the end is 20 seconds from now. A rate of 0 gives no
    // end, which also avoids dividing by it.
    if (!end && remainingKnown && rate > 0)
        end = now + std::chrono::milliseconds(static_cast<std::int64_t>(1000.0 * static_cast<double>(remaining) / rate));
    if (end)
        line += ", expected end " + orvane::files::localTimeText(*end).substr(11, 8);
    return line;
}

} // namespace orvaneexport
