/*
 * Turns calendar fields into a fractional day count in which 1970-01-01 is 25569, and that count
 * into milliseconds since 1970. RangeTimeFields goes the other way, from milliseconds to fields.
 * No time zone is applied in either direction.
 */
#include "orvane/ArchiveTime.h"

#include <chrono>
#include <cmath>

#include "orvane/Error.h"

namespace orvane {

namespace {
constexpr double kUnixEpochDay = 25569.0;
constexpr std::int64_t kSecondsPerDay = 86400;
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59 in seconds since 1970-01-01.
constexpr std::int64_t kFirstSecond = -62135596800LL;
constexpr std::int64_t kLastSecond = 253402300799LL;

// Rounds down where plain division rounds toward zero: -1 / 86400 is 0, but here -1, which puts
// that second at 86399 of the day before. b must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

double DateTimeValue(const CivilDateTime& at)
{
    using namespace std::chrono;
    const year_month_day date{year{at.Year}, month{static_cast<unsigned>(at.Month)},
                              day{static_cast<unsigned>(at.Day)}};
    const auto days = sys_days(date).time_since_epoch().count();
    const double msOfDay = ((at.Hour * 60.0 + at.Minute) * 60.0 + at.Second) * 1000.0 + at.Millisecond;
    // Linear in time also before 1899-12-30, so the period arithmetic below holds for every date.
    return static_cast<double>(days) + kUnixEpochDay + msOfDay / 86400000.0;
}

std::int64_t PeriodBoundMs(double dateTimeValue, int dayOffset)
{
    // The day fraction is seldom exact in binary, so the result is rounded to a whole second;
    // milliseconds in the input are lost here.
    const double seconds = (dateTimeValue + dayOffset - kUnixEpochDay) * 86400.0;
    // nearbyint rounds half to even in the default rounding mode.
    return static_cast<std::int64_t>(std::nearbyint(seconds)) * 1000;
}

CivilDateTime RangeTimeFields(std::int64_t milliseconds)
{
    // So -1500 ms becomes second -1, which is 1969-12-31 23:59:59.
    const std::int64_t seconds = milliseconds / 1000; // truncates toward zero
    if (seconds < kFirstSecond || seconds > kLastSecond)
        throw Error("Invalid argument to date encode");
    const std::int64_t days = floorDiv(seconds, kSecondsPerDay);
    const std::int64_t secondOfDay = seconds - days * kSecondsPerDay;
    using namespace std::chrono;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    CivilDateTime at;
    at.Year = static_cast<int>(date.year());
    at.Month = static_cast<int>(static_cast<unsigned>(date.month()));
    at.Day = static_cast<int>(static_cast<unsigned>(date.day()));
    at.Hour = static_cast<int>(secondOfDay / 3600);
    at.Minute = static_cast<int>(secondOfDay / 60 % 60);
    at.Second = static_cast<int>(secondOfDay % 60);
    return at;
}

} // namespace orvane
