#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::sim {

// Archive times are milliseconds since 1970-01-01 00:00 on the local wall-clock scale.
struct TimeRange {
    std::int64_t begin = 0;
    std::int64_t end = 0; // exclusive
};

// The synthetic recording schedule of one archive camera: two recorded stretches in most hours
// (an hour now and then holds none), derived from the seed alone, within the year before now.
// Pure functions, any thread.
std::vector<TimeRange> recordedSegments(std::uint64_t seed, std::int64_t from, std::int64_t to,
                                        std::int64_t nowLocal);

// One range per interval-aligned bucket that holds any recording within [begin, end): from the
// first to the last recorded millisecond of that bucket. Nothing when begin >= end. Throws
// std::invalid_argument when interval < 1 or the period spans more than kMaxBuckets buckets.
constexpr std::int64_t kMaxBuckets = 200000;
std::vector<TimeRange> bucketedRanges(std::uint64_t seed, std::int64_t begin, std::int64_t end,
                                      std::int64_t interval, std::int64_t nowLocal);

std::string rangesDocument(const std::vector<TimeRange>& ranges);

// Whether the instant lies in a recorded stretch.
bool isRecorded(std::uint64_t seed, std::int64_t at, std::int64_t nowLocal);

// Now on the local wall-clock scale (UTC plus the current zone offset).
std::int64_t nowLocalMs();
// "YYYY-MM-DD HH:MM:SS.mmm" of a local-scale time.
std::string formatLocalMs(std::int64_t ms);

std::uint64_t seedOf(std::string_view text);

} // namespace orvane::sim
