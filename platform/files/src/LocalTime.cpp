/*
 * Converts between instants and local time, either as text or as a wall-clock count: the local
 * date and time expressed in milliseconds as though they were UTC. The C library calls work in
 * whole seconds, so the milliseconds are split off first or carried past them.
 */
#include "orvane/files/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace orvane::files {
namespace {

using namespace std::chrono;

// Rounds toward minus infinity, where / rounds toward zero, so times before 1970 keep a remainder
// of 0 to 999: -1 ms gives second -1 and 999 ms, not second 0 and -1 ms.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::string localTimeText(system_clock::time_point at)
{
    const std::int64_t ms = duration_cast<milliseconds>(at.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(floorDiv(ms, 1000));
    const int millis = static_cast<int>(ms - static_cast<std::int64_t>(seconds) * 1000);
    std::tm local{};
    if (!::localtime_r(&seconds, &local))
        return std::to_string(ms) + " ms";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    return text;
}

system_clock::time_point fromLocalWallClockMs(std::int64_t wallClockMs)
{
    const std::int64_t seconds = floorDiv(wallClockMs, 1000);
    const std::int64_t millis = wallClockMs - seconds * 1000;
    // The fields as if they were UTC, then handed to mktime as local fields: mktime normalises
    // them and applies the zone's offset (with its daylight-saving rule, tm_isdst = -1).
    const std::time_t asUtc = static_cast<std::time_t>(seconds);
    std::tm fields{};
    if (!::gmtime_r(&asUtc, &fields))
        return system_clock::time_point(milliseconds(wallClockMs));
    fields.tm_isdst = -1;
    const std::time_t instant = std::mktime(&fields);
    return system_clock::time_point(std::chrono::seconds(static_cast<std::int64_t>(instant)) + milliseconds(millis));
}

std::int64_t toLocalWallClockMs(system_clock::time_point at)
{
    const std::int64_t ms = duration_cast<milliseconds>(at.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(floorDiv(ms, 1000));
    std::tm local{};
    if (!::localtime_r(&seconds, &local))
        return ms;
    // A zone two hours ahead has tm_gmtoff 7200, which adds 7,200,000 ms. When clocks go back, two
    // different instants can give the same count, so the way back cannot always recover the
    // instant.
    return ms + static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

} // namespace orvane::files
