// The archive's plain pieces: time values, request addresses and the ranges document.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "orvane/ArchiveTime.h"
#include "orvane/ArchiveUrls.h"
#include "orvane/Error.h"
#include "orvane/RangesDocument.h"
#include "orvane/SensorState.h"
#include "orvane/XmlDocument.h"

using namespace orvane;

namespace {

// ---- archive time values ----

struct PeriodCase {
    CivilDateTime at;
    // Whole days added to the date; the time of day stays.
    int dayOffset;
    std::int64_t expectedMs;
};

// GoogleTest finds this overload by argument type and prints the number for a failing case instead
// of raw bytes.
void PrintTo(const PeriodCase& c, std::ostream* out) { *out << c.expectedMs; }

class PeriodBounds : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodBounds, ShiftRoundAndScale)
{
    // The bound is rounded to a whole second and given as milliseconds since 1970. In the fourth
    // case 16:19:29 is 58769 s, and one day less gives 58769 - 86400 = -27631 s. The last two
    // cases fix the rounding: 0.400 s becomes 0 and 1.600 s becomes 2000 ms.
    EXPECT_EQ(PeriodBoundMs(DateTimeValue(GetParam().at), GetParam().dayOffset), GetParam().expectedMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeriodBounds, ::testing::Values(
    // The stored times of day: 16:19:28.518 rounds up to :29, 16:20:56.894 to :57.
    PeriodCase{{2024, 3, 15, 16, 19, 28, 518}, -1, 1710433169000LL},   // 2024-03-14 16:19:29
    PeriodCase{{2024, 3, 15, 16, 20, 56, 894}, +1, 1710606057000LL},   // 2024-03-16 16:20:57
    PeriodCase{{1970, 1, 2, 0, 0, 0, 0}, -1, 0},
    PeriodCase{{1970, 1, 1, 16, 19, 28, 518}, -1, -27631000LL},        // 1969-12-31 16:19:29
    PeriodCase{{1970, 1, 1, 0, 0, 0, 400}, 0, 0},
    PeriodCase{{1970, 1, 1, 0, 0, 1, 600}, 0, 2000}));

TEST(PeriodBounds, DateTimeValueCountsDaysFrom1899)
{
    // The value is a count of days with the time as a fraction: 25569 days lie between 1899-12-30
    // and 1970-01-01, and noon adds 0.5.
    EXPECT_DOUBLE_EQ(DateTimeValue({1970, 1, 1}), 25569.0);
    EXPECT_DOUBLE_EQ(DateTimeValue({1899, 12, 30}), 0.0);
    EXPECT_DOUBLE_EQ(DateTimeValue({1970, 1, 1, 12, 0, 0, 0}), 25569.5);
}

struct FieldsCase {
    std::int64_t ms;
    CivilDateTime expected;
};

void PrintTo(const FieldsCase& c, std::ostream* out) { *out << c.ms; }

class RangeFields : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(RangeFields, TruncateTowardZero)
{
    // Milliseconds are cut off toward zero, not rounded down: -999 becomes second 0 and stays in
    // 1970, and -1500 becomes -1, which is 23:59:59 on the last day of 1969.
    const CivilDateTime at = RangeTimeFields(GetParam().ms);
    const CivilDateTime& e = GetParam().expected;
    // The milliseconds field is left out of the comparison.
    EXPECT_EQ(std::tie(at.Year, at.Month, at.Day, at.Hour, at.Minute, at.Second),
              std::tie(e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second));
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeFields, ::testing::Values(
    FieldsCase{0, {1970, 1, 1, 0, 0, 0, 0}},
    FieldsCase{999, {1970, 1, 1, 0, 0, 0, 0}},
    FieldsCase{-999, {1970, 1, 1, 0, 0, 0, 0}},
    FieldsCase{-1500, {1969, 12, 31, 23, 59, 59, 0}},
    FieldsCase{1710433169999LL, {2024, 3, 14, 16, 19, 29, 0}},
    FieldsCase{253402300799999LL, {9999, 12, 31, 23, 59, 59, 0}},
    FieldsCase{-62135596800000LL, {1, 1, 1, 0, 0, 0, 0}}));

TEST(RangeFields, OutOfRangeThrows)
{
    // The upper value is one millisecond past the last one accepted above. The lower one is a full
    // second below year 1, because a smaller step would be cut back into range.
    EXPECT_THROW(RangeTimeFields(253402300800000LL), Error);
    EXPECT_THROW(RangeTimeFields(-62135596801000LL), Error);
    // The extremes of the type must end in an Error as well, not in an overflow.
    EXPECT_THROW(RangeTimeFields(INT64_MIN), Error);
    EXPECT_THROW(RangeTimeFields(INT64_MAX), Error);
}

// ---- request addresses ----

TEST(RequestAddresses, LiveRangesAndArchiveFrames)
{
    const ServerEndpoint server{"127.0.0.1", "3107"};
    // The slash inside the moniker is escaped, so it stays a single path segment.
    EXPECT_EQ(LiveFrameURL(server, "cam 1/a"), "http://127.0.0.1:3107/cam%201%2Fa/video?jpeg");
    // The interval is sent in milliseconds: an hour is 3600000, a minute 60000.
    EXPECT_EQ(RangesURL(server, "M", 1710433169000LL, 1710606057000LL, RangeInterval::Hours),
              "http://127.0.0.1:3107/M/ranges?begin=1710433169000&end=1710606057000&interval=3600000");
    EXPECT_EQ(RangesURL(server, "M", -27631000LL, 5, RangeInterval::Minutes),
              "http://127.0.0.1:3107/M/ranges?begin=-27631000&end=5&interval=60000");
    // An empty port drops the colon as well. The address stops after "skip=" because the caller
    // appends the number.
    EXPECT_EQ(ArchiveFrameURL({"127.0.0.1", ""}, "M", -1500), "http://127.0.0.1/M/video?jpeg&begin=-1500&skip=");
    EXPECT_EQ(ArchiveFrameURL(server, "", 0), "http://127.0.0.1:3107//video?jpeg&begin=0&skip=");
    EXPECT_EQ(SensorConfigURL(server, "cam 1/a"), "http://127.0.0.1:3107/cam%201%2Fa/config");
    // An empty port is allowed, but an empty host is not.
    EXPECT_THROW(LiveFrameURL({"", "3107"}, "M"), Error);
}

// ---- the ranges document ----

std::vector<ArchiveRange> readRanges(const std::string& xml)
{
    // Kept in a variable because the nodes point into it while the ranges are read.
    const auto document = XmlDocument::parse(xml);
    return ReadRanges(document.documentElement());
}

TEST(RangesDocument, ReadsEveryChildInOrder)
{
    // Element names, further attributes and nested content do not matter; only begin and end are
    // read. An end before its begin is accepted, and so is a plus sign.
    const auto ranges = readRanges(
        "<ranges>\n  <r begin='1710433169999' end='-1500' extra='x'>text<g/></r>\n"
        "  <any begin='-1500' end='+0'/>\n</ranges>");
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].BeginMs, 1710433169999LL);
    // 1710433169999 is 16:19:29.999, and the fraction is cut off.
    EXPECT_EQ(ranges[0].BeginAt.Second, 29);
    EXPECT_EQ(ranges[0].EndMs, -1500);
    EXPECT_EQ(ranges[1].BeginMs, -1500);
    EXPECT_EQ(ranges[1].BeginAt.Year, 1969);
    EXPECT_TRUE(readRanges("<ranges/>").empty());
    // An empty handle reads like a document without ranges.
    EXPECT_TRUE(ReadRanges(XmlNode()).empty());
}

class RangesDocumentFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(RangesDocumentFailure, Throws)
{
    EXPECT_THROW(readRanges(GetParam()), Error) << GetParam();
}

// One bad child fails the whole document, even after good ones, as the first case shows. Numbers
// must fill the attribute completely, without blanks or trailing letters. Comments and text fail
// because they carry no attributes.
INSTANTIATE_TEST_SUITE_P(Cases, RangesDocumentFailure, ::testing::Values(
    "<r><a begin='1' end='2'/><a begin='3' end='4'/><a begin='5'/></r>", // third lacks "end"
    "<r><a end='2'/></r>",
    "<r><a begin='12x' end='2'/></r>",
    "<r><a begin=' 1' end='2'/></r>",
    "<r><a begin='1' end='9223372036854775808'/></r>",           // beyond 64 bits
    "<r><a begin='253402300800000' end='0'/></r>",              // beyond the year 9999
    "<r><!-- a comment is a child too --></r>",
    "<r>stray text</r>"));

} // namespace
