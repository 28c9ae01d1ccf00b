#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "orvane/media/ExportProgress.h"

namespace orvaneexport {

// The one progress line of all sources together: frames, megabytes, frames per second and,
// when it can be told, the expected end as local time. `liveEnd` is the end of a live
// recording (none for a range). Pure text work; never throws (bar bad_alloc).
std::string ProgressLineText(const std::vector<orvane::media::ExportProgress>& progress,
                             std::optional<std::chrono::system_clock::time_point> liveEnd,
                             std::chrono::system_clock::time_point now);

} // namespace orvaneexport
