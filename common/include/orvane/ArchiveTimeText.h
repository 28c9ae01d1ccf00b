#pragma once
#include <cstdint>
#include <string>

namespace orvane {

// An archive time value (milliseconds on the local wall-clock scale) as ISO 8601 wall-clock text,
// "yyyy-MM-ddTHH:mm:ss.zzz": the form a command line takes a local time in. Its fields are taken
// as they stand, with no time-zone conversion. Pure: any thread; never throws but bad_alloc.
std::string ArchiveTimeIsoText(std::int64_t milliseconds);

} // namespace orvane
