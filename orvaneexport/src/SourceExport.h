#pragma once
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "ExportOptions.h"
#include "orvane/SourceSearch.h"
#include "orvane/media/ExportProgress.h"
#include "orvane/media/MediaWriter.h"

namespace orvaneexport {

// One source to export, found in the object tree.
struct PlannedSource {
    orvane::FoundSource found; // ANSI texts, as they go into requests
    std::string displayName;   // UTF-8
    std::filesystem::path file;
};

// What became of one source: its file's summary when one was made, and the line that tells it.
struct SourceOutcome {
    bool written = false;
    std::optional<orvane::media::RecordingSummary> summary;
    std::string message; // UTF-8, no line end
};

// Exports one source as the options say (a range of the archive or a live recording) into its
// file. Runs on the calling thread (one of the program's workers); `stop` cancels it, with the
// file closed properly. Never throws (bar bad_alloc): failures are told in the outcome.
SourceOutcome ExportOneSource(const ExportOptions& options, const orvane::SearchSettings& server,
                           const PlannedSource& source, const orvane::media::ProgressCallback& progress,
                           std::stop_token stop);

// "<display name> <yyyy-MM-dd HH-mm-ss>.mkv" for a start given as an archive time value.
std::string FileNameFor(const std::string& displayName, std::int64_t startWallClockMs);

} // namespace orvaneexport
