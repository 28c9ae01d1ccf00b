#pragma once
#include <cstdint>

// Archive times are milliseconds since 1970-01-01 00:00 on the local wall-clock scale: the
// fields a picker or the server shows are taken as they stand, with no time-zone conversion.
// Date-time values count days (with fraction) since 1899-12-30; day 25569 is 1970-01-01.
// Pure functions: any thread.
namespace orvane {

struct CivilDateTime {
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// The date-time value of wall-clock fields (days since 1899-12-30 plus the fraction of the day).
// Never throws.
double DateTimeValue(const CivilDateTime& at);

// One end of the requested period: value shifted by dayOffset whole days, then
// (value - 25569) * 86400 rounded to the nearest second (ties to even), times 1000. Never throws.
std::int64_t PeriodBoundMs(double dateTimeValue, int dayOffset);

// A range's millisecond value cut to whole seconds toward zero, as wall-clock fields.
// Throws Error when the date falls outside the years 1 to 9999.
CivilDateTime RangeTimeFields(std::int64_t milliseconds);

} // namespace orvane
