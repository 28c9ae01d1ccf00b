/*
 * Checks the recording schedule and how it is cut into one range per interval, in milliseconds and
 * against a fixed present. The raw schedule serves as the reference: the parameterised test takes
 * each bucketed range and asks the schedule whether any recording was left out before or after it
 * in its bucket. The remaining tests cover extreme or refused periods and the text forms of the
 * results.
 */
#include <gtest/gtest.h>

#include "Ranges.h"

namespace orvane::sim {
namespace {

constexpr std::int64_t kHour = 3600000, kMinute = 60000, kDay = 86400000;
// 2026-06-01 00:00 on the local scale: a fixed "now" keeps every case reproducible.
constexpr std::int64_t kNow = 1780272000000;

// Adds up segment lengths, so 0 means that nothing was recorded in the span.
std::int64_t recordedWithin(std::uint64_t seed, std::int64_t from, std::int64_t to) {
    std::int64_t total = 0;
    for (const TimeRange& r : recordedSegments(seed, from, to, kNow))
        total += r.end - r.begin;
    return total;
}

TEST(SimRanges, ScheduleHasGapsAndNothingAfterNow) {
    // Half of the span asked for lies in the future and must add nothing.
    const auto segments = recordedSegments(1, kNow - kDay, kNow + kDay, kNow);
    ASSERT_GT(segments.size(), 20u);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_LT(segments[i].begin, segments[i].end);
        EXPECT_LE(segments[i].end, kNow);
        if (i > 0) {
            EXPECT_GE(segments[i].begin - segments[i - 1].end, 2 * kMinute);
        }
    }
    EXPECT_NE(segments.front().begin, recordedSegments(2, kNow - kDay, kNow, kNow).front().begin);
    // Segments are half-open: the begin is recorded, the end no longer is.
    EXPECT_TRUE(isRecorded(1, segments[3].begin, kNow));
    EXPECT_FALSE(isRecorded(1, segments[3].end, kNow));
}

struct BucketCase {
    std::int64_t begin, end, interval;
};

class Bucketing : public ::testing::TestWithParam<BucketCase> {};

TEST_P(Bucketing, OneRangePerBucketSpanningItsRecording) {
    const auto [begin, end, interval] = GetParam();
    const auto ranges = bucketedRanges(7, begin, end, interval, kNow);
    ASSERT_FALSE(ranges.empty());
    std::int64_t previousBucket = INT64_MIN;
    for (const TimeRange& r : ranges) {
        ASSERT_LT(r.begin, r.end);
        EXPECT_GE(r.begin, begin);
        EXPECT_LE(r.end, end);
        // Negative times bucket by floor, like positive ones.
        const std::int64_t bucket = (r.begin >= 0 ? r.begin : r.begin - interval + 1) / interval;
        // The end is exclusive, so the last millisecond decides the bucket. Division truncates
        // toward zero, hence the shift for negative times: with an interval of 10, an end of 0
        // gives (0 - 10) / 10 = -1, the bucket of -1.
        EXPECT_EQ(bucket, ((r.end - 1) >= 0 ? r.end - 1 : r.end - interval) / interval);
        EXPECT_GT(bucket, previousBucket);
        previousBucket = bucket;
        // Begins and ends on recorded time, and nothing of its bucket lies outside it.
        EXPECT_TRUE(isRecorded(7, r.begin, kNow));
        EXPECT_TRUE(isRecorded(7, r.end - 1, kNow));
        // The first and last bucket may stick out of the period and are clipped to it. In the case
        // starting at 12345 ms past a full minute, the first bucket begins 12345 ms before the
        // period.
        const std::int64_t lo = std::max(bucket * interval, begin), hi = std::min((bucket + 1) * interval, end);
        EXPECT_EQ(recordedWithin(7, lo, r.begin), 0);
        EXPECT_EQ(recordedWithin(7, r.end, hi), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sim, Bucketing,
                         ::testing::Values(BucketCase{kNow - 3 * kDay, kNow + kDay, kHour},
                                           BucketCase{kNow - kDay + 12345, kNow - kDay / 2, kMinute},
                                           BucketCase{kNow - 300 * kDay, kNow - 290 * kDay, kDay / 2},
                                           BucketCase{kNow - kDay, kNow, kDay},
                                           BucketCase{kNow - kDay, kNow, 7 * kMinute + 3}));

TEST(SimRanges, EdgesOfThePeriod) {
    EXPECT_TRUE(bucketedRanges(7, kNow, kNow - kHour, kHour, kNow).empty());
    EXPECT_TRUE(bucketedRanges(7, kNow, kNow + kDay, kHour, kNow).empty()); // the future holds nothing
    EXPECT_THROW(bucketedRanges(7, 0, kDay, 0, kNow), std::invalid_argument);
    // One-millisecond buckets would number 1780272000000 here, so the request is refused.
    EXPECT_THROW(bucketedRanges(7, 0, kNow, 1, kNow), std::invalid_argument);
    EXPECT_TRUE(bucketedRanges(7, -kDay, kDay, kHour, kNow).empty()); // the archive keeps a year
    // The widest possible arguments must not overflow; all recorded times fall into bucket 0,
    // giving one range.
    EXPECT_EQ(bucketedRanges(7, INT64_MIN, INT64_MAX, INT64_MAX, kNow).size(), 1u);
}

TEST(SimRanges, DocumentShape) {
    EXPECT_EQ(rangesDocument({{-1500, 2}, {3, 4}}),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ranges><range begin=\"-1500\" end=\"2\"/>"
              "<range begin=\"3\" end=\"4\"/></ranges>\n");
    // Rounds down to -2 s and adds 500 ms.
    EXPECT_EQ(formatLocalMs(-1500), "1969-12-31 23:59:58.500");
}

} // namespace
} // namespace orvane::sim
