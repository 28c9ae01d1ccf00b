#pragma once
#include <cstdint>
#include <string>

#include "TandrilSource.h"

// Addresses of a source's frames and archive. Each throws orvane::Error("Host field is empty")
// for a source without a host.
namespace orvanevideo {

// http://host:port/<moniker>/video?jpeg
std::string LiveFrameURL(const TTandrilSource& source);

enum class RangeInterval { Hours, Minutes };

// http://host:port/<moniker>/ranges?begin=B&end=E&interval=3600000 (Hours) or 60000 (Minutes).
std::string RangesURL(const TTandrilSource& source, std::int64_t begin, std::int64_t end,
                      RangeInterval interval);

// http://host:port/<moniker>/video?jpeg&begin=B&skip= ; the playback worker appends the frame
// counter to every request.
std::string ArchiveFrameURL(const TTandrilSource& source, std::int64_t begin);

} // namespace orvanevideo
