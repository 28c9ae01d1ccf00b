#pragma once
#include <filesystem>
#include <string>

#include "orvane/media/MediaWriter.h"

namespace orvane::media {

// The SHA-256 of a file's bytes as lower-case hex (OpenSSL's). Throws MediaWriterError
// when the file cannot be read.
std::string sha256OfFile(const std::filesystem::path& file);

// The line sha256sum writes for the file name `name` (no folder): "<hex>  <name>\n", with
// sha256sum's escaping of a name that holds a backslash or a line break.
std::string sha256Line(const std::string& hex, const std::string& name);

// What a closed file holds, as the JSON document beside it. Never a password: the info has
// none. Throws nothing but bad_alloc.
std::string manifestJson(const RecordingInfo& info, const RecordingSummary& summary, const std::string& sha256Hex,
                         const std::string& userName);

// The words the description uses.
const char* endReasonText(EndReason reason);
const char* timingText(Timing timing);

// UTC ISO 8601 with milliseconds: 2026-12-17T22:37:37.123Z.
std::string utcIsoText(Clock::time_point at);

} // namespace orvane::media
