#pragma once
#include <chrono>
#include <cstdint>
#include <string>

// The machine's local time zone, for labels that people read and for the server's archive times,
// which count milliseconds on the local wall-clock scale. Any thread (the C library's reentrant
// calls; the zone is read once per process by the C library).
namespace orvane::files {

// "yyyy-MM-dd HH:mm:ss.zzz" in local time. Never throws.
std::string localTimeText(std::chrono::system_clock::time_point at);

// The instant that an archive time value (milliseconds since 1970-01-01 00:00 read as local
// wall-clock fields) names. A wall-clock time that occurs twice (the hour a clock goes back) is
// taken as its first occurrence; one that is skipped (the hour it goes forward) moves on by the
// gap, as mktime does. Never throws.
std::chrono::system_clock::time_point fromLocalWallClockMs(std::int64_t wallClockMs);

// The other way: the local wall-clock fields of an instant as an archive time value. Never throws.
std::int64_t toLocalWallClockMs(std::chrono::system_clock::time_point at);

} // namespace orvane::files
