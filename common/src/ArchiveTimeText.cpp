/*
 * Formats milliseconds since 1970 as ISO 8601 text with three decimals and no zone suffix.
 */
#include "orvane/ArchiveTimeText.h"

#include <chrono>
#include <cstdio>

namespace orvane {

std::string ArchiveTimeIsoText(std::int64_t milliseconds)
{
    using namespace std::chrono;
    // Rounding down keeps the time of day from going negative before 1970: -1 ms gives
    // 1969-12-31T23:59:59.999.
    const auto days = floor<std::chrono::days>(std::chrono::milliseconds(milliseconds));
    const year_month_day date{sys_days(days)};
    const hh_mm_ss<std::chrono::milliseconds> time{std::chrono::milliseconds(milliseconds) - days};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

} // namespace orvane
