/*
 * Computes a repeatable recording schedule from a seed and answers questions about it.
 * hourSegments derives the stretches of one hour from a hash of seed and hour number;
 * recordedSegments walks the hours and clips them to the requested period, and both isRecorded and
 * bucketedRanges build on that result. Nothing is stored, so the same seed gives the same
 * stretches on every call, and only the clipping depends on the current time. The remaining
 * functions supply that time on the local scale and turn ranges and times into text.
 */
#include "Ranges.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace orvane::sim {
namespace {

constexpr std::int64_t kHour = 3600000;
constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kArchiveDepth = 366 * 24 * kHour;

// Rounds towards minus infinity, where plain division rounds towards zero. For -1 ms and one hour
// it gives -1 instead of 0, so times before 1970 fall into the right hour or bucket.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Each step can be undone, so different inputs give different results, while a change in one input
// bit spreads over the whole word. Neighbouring hours therefore get unrelated schedules.
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

void hourSegments(std::uint64_t seed, std::int64_t hour, std::vector<TimeRange>& out) {
    const std::uint64_t h = mix(seed ^ static_cast<std::uint64_t>(hour) * 0x9E3779B97F4A7C15ULL);
    if (h % 7 == 0)
        return; // an hour without recording
    const std::int64_t base = hour * kHour;
    // Each shift (0, 16, 32, 48) takes its own 16 bits of the hash, so the four lengths vary
    // separately. Scaling by 0x10000 keeps a value below its maximum: 0x8000 in b1 adds 4.5 of the
    // 9 minutes and starts the stretch at 5:30.
    const auto part = [&](int shift) { return static_cast<std::int64_t>((h >> shift) & 0xFFFF); };
    // First stretch starts in minutes 1 to 10 and lasts 10 to 20; the second starts in minutes
    // 32 to 40 and lasts 5 to 18: at least two minutes lie between any two stretches. Seconds
    // and milliseconds vary too, so bucket edges are not round.
    const std::int64_t b1 = base + kMinute + part(0) * 9 * kMinute / 0x10000;
    const std::int64_t e1 = b1 + 10 * kMinute + part(16) * 10 * kMinute / 0x10000;
    const std::int64_t b2 = base + 32 * kMinute + part(32) * 8 * kMinute / 0x10000;
    // The second stretch ends before minute 58, so no stretch crosses into the next hour.
    // recordedSegments relies on this when it treats hours separately.
    const std::int64_t e2 = b2 + 5 * kMinute + part(48) * 13 * kMinute / 0x10000;
    out.push_back({b1, e1});
    out.push_back({b2, e2});
}

} // namespace

std::uint64_t seedOf(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (char c : text) {
        // The cast keeps the hash the same whether char is signed or not. Any change to this hash
        // moves the schedule of every camera.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

std::vector<TimeRange> recordedSegments(std::uint64_t seed, std::int64_t from, std::int64_t to,
                                        std::int64_t nowLocal) {
    std::vector<TimeRange> out;
    // The archive keeps a year: this also bounds the walk below to some 8800 hours.
    from = std::max(from, nowLocal - kArchiveDepth);
    to = std::min(to, nowLocal);
    if (from >= to)
        return out;
    std::vector<TimeRange> hour;
    // The end is exclusive, hence to - 1: a period ending exactly on the hour does not touch the
    // next one. Ascending hours keep the result sorted and free of overlaps.
    for (std::int64_t h = floorDiv(from, kHour); h <= floorDiv(to - 1, kHour); ++h) {
        hour.clear();
        hourSegments(seed, h, hour);
        for (const TimeRange& r : hour) {
            const TimeRange c{std::max(r.begin, from), std::min(r.end, to)};
            if (c.begin < c.end)
                out.push_back(c);
        }
    }
    return out;
}

bool isRecorded(std::uint64_t seed, std::int64_t at, std::int64_t nowLocal) {
    // The second test keeps at + 1 below from overflowing.
    if (at >= nowLocal || at > INT64_MAX - 1)
        return false;
    return !recordedSegments(seed, at, at + 1, nowLocal).empty();
}

std::vector<TimeRange> bucketedRanges(std::uint64_t seed, std::int64_t begin, std::int64_t end,
                                      std::int64_t interval, std::int64_t nowLocal) {
    if (interval < 1)
        throw std::invalid_argument("interval must be a positive number of milliseconds");
    std::vector<TimeRange> out;
    if (begin >= end)
        return out;
    // Keep every computation far from the 64-bit edges; no recording exists outside this span.
    const std::int64_t kLimit = std::int64_t{1} << 52;
    begin = std::clamp(begin, -kLimit, kLimit);
    end = std::clamp(end, -kLimit, kLimit);
    interval = std::min(interval, kLimit);
    // Buckets are aligned to multiples of the interval, not to begin: for [250, 1000) and 300 they
    // are numbers 0 to 3, and the first and last are cut to [250, 300) and [900, 1000).
    const std::int64_t first = floorDiv(begin, interval);
    const std::int64_t last = floorDiv(end - 1, interval);
    if (end > begin && last - first + 1 > kMaxBuckets)
        throw std::invalid_argument("the period holds too many intervals");
    const std::vector<TimeRange> recorded = recordedSegments(seed, begin, end, nowLocal);
    std::size_t k = 0;
    for (std::int64_t b = first; b <= last && k < recorded.size(); ++b) {
        const std::int64_t lo = std::max(b * interval, begin);
        const std::int64_t hi = std::min((b + 1) * interval, end);
        std::optional<TimeRange> bucket;
        // A stretch that ends before this bucket cannot reach a later one, so k only moves
        // forward. The inner loop uses its own index because one stretch may span several buckets.
        while (k < recorded.size() && recorded[k].end <= lo)
            ++k;
        for (std::size_t j = k; j < recorded.size() && recorded[j].begin < hi; ++j) {
            const TimeRange c{std::max(recorded[j].begin, lo), std::min(recorded[j].end, hi)};
            if (c.begin >= c.end)
                continue;
            // Later stretches only extend the end, so gaps inside a bucket are covered: 5:30 to
            // 20:00 and 35:00 to 45:00 become 5:30 to 45:00.
            if (!bucket)
                bucket = c;
            else
                bucket->end = c.end;
        }
        if (bucket)
            out.push_back(*bucket);
    }
    return out;
}

std::string rangesDocument(const std::vector<TimeRange>& ranges) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ranges>";
    for (const TimeRange& r : ranges)
        out += "<range begin=\"" + std::to_string(r.begin) + "\" end=\"" + std::to_string(r.end) + "\"/>";
    out += "</ranges>\n";
    return out;
}

std::int64_t nowLocalMs() {
    const auto now = std::chrono::system_clock::now();
    const std::int64_t utcMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of UTC.
    return utcMs + static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

std::string formatLocalMs(std::int64_t ms) {
    // Flooring keeps the milliseconds between 0 and 999 for negative times: -1 becomes second -1
    // and 999 ms. gmtime_r is used because the zone offset is already part of the value.
    const std::time_t seconds = static_cast<std::time_t>(floorDiv(ms, 1000));
    const int millis = static_cast<int>(ms - static_cast<std::int64_t>(seconds) * 1000);
    std::tm tm{};
    if (!gmtime_r(&seconds, &tm))
        return "?";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return buf;
}

} // namespace orvane::sim
