// orvane-export's pieces alone: the command line, local times and the progress line.
#include <gtest/gtest.h>

#include "ExportOptions.h"
#include "ProgressLine.h"
#include "orvane/files/LocalTime.h"

using namespace orvaneexport;

namespace {

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message; // empty: accepted
};

// Needs no fixture state: each case is parsed on its own, with no server or file involved.
class ExportUsage : public ::testing::TestWithParam<UsageCase> {};

} // namespace

// A case with an empty message must parse without throwing. Any other must throw UsageError with
// the fragment in its text; another type of exception fails the test.
TEST_P(ExportUsage, AcceptsOrRefusesWithItsReason)
{
    const UsageCase& c = GetParam();
    if (std::string(c.message).empty()) {
        EXPECT_NO_THROW(ParseExportOptions(c.arguments));
        return;
    }
    try {
        ParseExportOptions(c.arguments);
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        // Two cases pass this text as an argument. The error must not repeat it, since a misplaced
        // argument may well be a password.
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos);
    }
}

// Some cases also fix which complaint comes first: TwoPasswordSources names no source either, yet
// must be refused for the repeated password option. ValueForgotten makes sure that an option is
// not swallowed as the value of the one before it.
INSTANTIATE_TEST_SUITE_P(
    Options, ExportUsage,
    ::testing::Values(
        UsageCase{"Range", {"--source", "a", "--begin", "2026-12-17T08:00", "--end", "2026-12-17T09:00"}, ""},
        UsageCase{"LiveIntoFolder", {"--source=a", "--source", "b", "--jobs", "2", "--live", "--duration", "60", "-o", "x/"}, ""},
        UsageCase{"NoSource", {"--live", "--duration", "5"}, "--source"},
        UsageCase{"NeitherRangeNorLive", {"--source", "a"}, "either"},
        UsageCase{"Both", {"--source", "a", "--live", "--duration", "5", "--begin", "2026-12-17", "--end", "2026-12-18"}, "either"},
        UsageCase{"BeginAlone", {"--source", "a", "--begin", "2026-12-17"}, "go together"},
        UsageCase{"EndBeforeBegin", {"--source", "a", "--begin", "2026-12-17T10:00", "--end", "2026-12-17T09:00"}, "after"},
        UsageCase{"LiveWithoutDuration", {"--source", "a", "--live"}, "--duration"},
        UsageCase{"BadTime", {"--source", "a", "--begin", "2026-02-30T10:00", "--end", "2026-12-17"}, "local time"},
        UsageCase{"PasswordOnCommandLine", {"--source", "a", "--password", "hunter2"}, "not taken from the command line"},
        UsageCase{"TwoPasswordSources", {"--password-stdin", "--password-file", "f"}, "once"},
        UsageCase{"JobsOutOfBounds", {"--source", "a", "--jobs", "99", "--live", "--duration", "5"}, "between"},
        UsageCase{"StrayArgument", {"hunter2"}, "position 1"},
        UsageCase{"ValueForgotten", {"--login", "--live"}, "needs a value"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fields are counted as if they were UTC, so the results do not depend on the time zone of the
// machine: 20,439 days of 86,400,000 ms are midnight of 2025-12-17.
TEST(LocalTimes, ReadAsWallClockFields)
{
    const std::int64_t day = 20'439LL * 86'400'000; // 2025-12-17
    EXPECT_EQ(ParseLocalTime("2025-12-17", "--begin"), day);
    EXPECT_EQ(ParseLocalTime("2025-12-17T08:30", "--begin"), day + 8 * 3'600'000 + 30 * 60'000);
    EXPECT_EQ(ParseLocalTime("2025-12-17 08:30:15.250", "--begin"), day + 8 * 3'600'000 + 30 * 60'000 + 15'250);
    // Times before 1970 are valid and negative, here one second before the epoch.
    EXPECT_EQ(ParseLocalTime("1969-12-31T23:59:59", "--begin"), -1000);
    // Each text breaks one rule, such as a one-digit hour, a zone suffix, month 13, hour 24 or a
    // fraction of a single digit.
    for (const char* bad : {"", "2025-12-17T8:30", "2025-12-17T08:30Z", "2025-13-01", "2025-12-17T24:00",
                            "2025-12-17T08:30:15.2", "yesterday"})
        EXPECT_THROW(ParseLocalTime(bad, "--begin"), UsageError) << bad;
}

TEST(ProgressLine, SumsSourcesAndTellsTheEndWhenItCan)
{
    using orvane::media::ExportProgress;
    // Built from local fields, so the expected texts below hold in whatever time zone the test
    // runs.
    const auto now = orvane::files::fromLocalWallClockMs(ParseLocalTime("2026-12-17T10:00:00", "t"));
    ExportProgress a;
    a.frames = 100;
    a.bytes = 2'000'000;
    a.framesPerSecond = 50;
    a.expectedFrames = 600;
    ExportProgress b = a;
    // 1000 frames left at 100 frames a second: ten seconds.
    EXPECT_EQ(ProgressLineText({a, b}, std::nullopt, now), "200 frames, 4.0 MB, 100.0 frames/s, expected end 10:00:10");
    // One source without an expected count makes the total unknown, so the end is left out while
    // the sums stay.
    b.expectedFrames.reset();
    EXPECT_EQ(ProgressLineText({a, b}, std::nullopt, now), "200 frames, 4.0 MB, 100.0 frames/s");
    // The given end of a live recording takes precedence: the 500 frames left at 50 a second would
    // have given 10:00:10.
    EXPECT_EQ(ProgressLineText({a}, now + std::chrono::seconds(90), now),
              "100 frames, 2.0 MB, 50.0 frames/s, expected end 10:01:30");
}
