// The export and recording jobs against orvane-sim: the frames that come are the sim's own,
// byte for byte, with their times; a range ends where the server stops giving pictures or at the
// period's end; a cancel and a failing server end the file properly, with what came.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <thread>

#include "TempFolder.h"
#include "orvane/VideoServer.h"
#include "orvane/files/LocalTime.h"
#include "orvane/media/LiveRecording.h"
#include "orvane/media/RangeExport.h"
#include "orvane/media/testing/MediaChecks.h"
#include "orvane/sim/SimProcess.h"

using namespace orvane::media;
namespace checks = orvane::media::testing;

namespace {

// The login for a sim, shared by the jobs and by the tests that ask the server directly.
// RangeComesOutAsTheSimServedItWithRangeTimes searches the description file for this password, so
// the literal here and the one there must stay the same.
orvane::SearchSettings serverOf(const orvane::sim::SimProcess& sim)
{
    orvane::SearchSettings settings;
    settings.Endpoint = {sim.host(), sim.port()};
    settings.Login = "op";
    settings.Password = "pw-Secret";
    settings.ReadTimeoutMs = 10000;
    return settings;
}

// The frame period goes in only for range timing, where a frame's time is worked out as the
// range's begin plus its number times the period. The 40 ms must agree with the 40 used in the
// tests' own sums. Client-clock recordings leave the field at its default.
RecordingInfo infoFor(const std::string& name, Timing timing)
{
    RecordingInfo info;
    info.displayName = name;
    info.moniker = name;
    info.server = "127.0.0.1";
    info.program = "mediawriter-test";
    info.programVersion = "1";
    info.timing = timing;
    if (timing == Timing::RangeBeginPlusPeriod)
        info.framePeriodMs = 40;
    return info;
}

// A recorded range of the last two days that holds at least a minute.
orvane::ArchiveRange someRange(const orvane::SearchSettings& server, const std::string& moniker)
{
    // Range times are local wall-clock milliseconds, so the present is converted before it is
    // compared with them.
    const std::int64_t now = orvane::files::toLocalWallClockMs(Clock::now());
    // Takes the first range that is longer than a minute and ended more than a minute ago. A range
    // still being recorded would move its end while a test counts frames back from it.
    for (const orvane::ArchiveRange& range :
         orvane::VideoServer(server).listRanges(moniker, now - 2 * 86'400'000, now))
        if (range.EndMs - range.BeginMs > 60'000 && range.EndMs < now - 60'000)
            return range;
    throw std::runtime_error("the sim recorded nothing in two days");
}

// A file that cannot be opened gives an empty string, not an error.
std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts a fresh sim for each test, with its log in the test's own folder, so that requests
// counted in the log are those of one test alone.
class RangeExportTest : public ::testing::Test {
protected:
    RangeExportTest() : sim(orvane::sim::SimProcess::withLog(
                            (folder.path() / "sim.log").string(), {"--site", MEDIAWRITER_TEST_DATA "/site.xml"})) {}
    // The folder must be declared before the sim: the sim's initialiser uses its path, and members
    // are destroyed in reverse order, so the sim goes before the folder holding its log is
    // removed.
    TempFolder folder;
    orvane::sim::SimProcess sim;
};

} // namespace

TEST(RangeSegments, PeriodCutsRangesToFramesInsideBoth)
{
    const std::vector<orvane::ArchiveRange> ranges{{1000, 2000}, {5000, 9000}, {20000, 30000}, {3000, 3010}};
    // Frame 24 of the first range (1960) is inside [1950, 6010); frame 25 (2000) is at the
    // range's end, outside. The second range is cut by the period: 5000 + 40*25 = 6000 < 6010.
    // The third lies after the period, the fourth holds no frame time inside it past its begin.
    auto segments = segmentsWithin(ranges, 1950, 6010, 40);
    // Segments keep the order of the ranges given, not time order: the one at 3000 comes after the
    // one at 5000. Both skips are inclusive, so 24 to 24 is a single frame.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].beginMs, 1000);
    EXPECT_EQ(segments[0].firstSkip, 24);
    EXPECT_EQ(segments[0].lastSkip, 24);
    EXPECT_EQ(segments[1].beginMs, 5000);
    EXPECT_EQ(segments[1].firstSkip, 0);
    EXPECT_EQ(segments[1].lastSkip, 25);
    EXPECT_EQ(segments[2].beginMs, 3000);
    EXPECT_EQ(segments[2].firstSkip, 0);
    EXPECT_EQ(segments[2].lastSkip, 0);
    // A period between two frames of a range gives nothing.
    EXPECT_TRUE(segmentsWithin(ranges, 5001, 5039, 40).empty());
    // A period whose begin lies after its end gives no segments and no error.
    EXPECT_TRUE(segmentsWithin(ranges, 6010, 1950, 40).empty());
}

TEST_F(RangeExportTest, RangeComesOutAsTheSimServedItWithRangeTimes)
{
    const orvane::SearchSettings server = serverOf(sim);
    const orvane::ArchiveRange range = someRange(server, "arc-1");
    const auto file = folder.path() / "range.mkv";
    MediaWriter writer(file, infoFor("Archive one", Timing::RangeBeginPlusPeriod), checks::noSpaceFloor());
    // The last skip counts too: 10 to 39 is 30 frames, the first of them 10 * 40 = 400 ms after
    // the range's begin.
    std::vector<ArchiveSegment> segments{{range.BeginMs, 10, 39}};
    RangeExport job(server, {"arc-1", "Archive one"}, segments);
    int reports = 0;
    ExportProgress last;
    const RecordingSummary summary = job.run(writer, [&](const ExportProgress& progress) {
        ++reports;
        last = progress;
    });
    // The segment names its last frame, so reaching it is a normal stop; the open-ended segments
    // of the tests below end as ServerStopped instead.
    EXPECT_EQ(summary.reason, EndReason::Stopped) << summary.errorText;
    EXPECT_EQ(summary.frames, 30);
    EXPECT_TRUE(last.finished);
    EXPECT_EQ(last.frames, 30);
    EXPECT_EQ(last.expectedFrames, 30);
    EXPECT_GE(reports, 1);
    EXPECT_EQ(summary.firstFrame, orvane::files::fromLocalWallClockMs(range.BeginMs + 400));

    // Asks the sim for the same frames without the export in between, as the reference for the
    // bytes in the file.
    const orvane::VideoServer direct(server);
    const auto out = checks::extractedPictures(file, folder.path() / "out");
    ASSERT_EQ(out.size(), 30u);
    // The step of 29 compares just the first and the last picture, n = 0 and n = 29, which are
    // frames 10 and 39 of the range.
    for (int n = 0; n < 30; n += 29)
        EXPECT_TRUE(out[static_cast<std::size_t>(n)] == direct.archiveFrame("arc-1", range.BeginMs, 10 + n)) << n;
    const auto pts = checks::videoPtsMs(file);
    ASSERT_EQ(pts.size(), 30u);
    // Times in the file count from its first frame, not from the range's begin: the thirtieth
    // picture is at 29 * 40 = 1160 ms, though it lies 1560 ms into the range.
    EXPECT_EQ(pts.back(), 29 * 40);
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    EXPECT_EQ(fileText(file.string() + ".json").find("pw-Secret"), std::string::npos);
}

TEST_F(RangeExportTest, SegmentEndsWhereTheServerStopsGivingPictures)
{
    const orvane::SearchSettings server = serverOf(sim);
    const orvane::ArchiveRange range = someRange(server, "arc-1");
    const auto file = folder.path() / "tail.mkv";
    MediaWriter writer(file, infoFor("Archive one", Timing::RangeBeginPlusPeriod), checks::noSpaceFloor());
    // From 12 frames before the range's end, with no last frame: the server's 404 ends it.
    const std::int64_t last = (range.EndMs - 1 - range.BeginMs) / 40;
    // A range's end is exclusive, hence the 1 taken off above: a range of 1000 ms has 999 / 40 =
    // 24 as its last frame, where 1000 / 40 would give 25, a frame exactly at the end. Starting at
    // last - 11 leaves 12 frames, and the check below allows one more.
    RangeExport job(server, {"arc-1", "Archive one"}, {{range.BeginMs, last - 11, std::nullopt}});
    const RecordingSummary summary = job.run(writer);
    EXPECT_EQ(summary.reason, EndReason::ServerStopped);
    EXPECT_GE(summary.frames, 12);
    EXPECT_LE(summary.frames, 13);
    EXPECT_EQ(checks::videoPacketCount(file), summary.frames);
}

TEST_F(RangeExportTest, CancelEndsWithACompleteHashedFileOfWhatCame)
{
    const orvane::SearchSettings server = serverOf(sim);
    const orvane::ArchiveRange range = someRange(server, "arc-1");
    const auto file = folder.path() / "cancelled.mkv";
    MediaWriter writer(file, infoFor("Archive one", Timing::RangeBeginPlusPeriod), checks::noSpaceFloor());
    RangeExportOptions options;
    // With no pause between reports the callback can see the count at exactly 20. Reports spaced
    // out in time could step over that number, and the cancel would not come.
    options.progressPeriod = std::chrono::milliseconds(0);
    RangeExport job(server, {"arc-1", "Archive one"}, {{range.BeginMs, 0, std::nullopt}}, options);
    const RecordingSummary summary = job.run(writer, [&](const ExportProgress& progress) {
        if (progress.frames == 20)
            job.cancel();
    });
    EXPECT_EQ(summary.reason, EndReason::Cancelled);
    // The cancel is made inside the progress callback, and no further picture may be written after
    // it.
    EXPECT_EQ(summary.frames, 20);
    EXPECT_EQ(checks::videoPacketCount(file), 20);
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    EXPECT_EQ(nlohmann::json::parse(checks::readFile(file.string() + ".json"))["end"]["reason"], "cancelled");
}

TEST_F(RangeExportTest, StopTokenCancelsARequestInFlight)
{
    // This test needs a sim that stalls its archive answers, so it starts its own beside the
    // fixture's.
    orvane::sim::SimProcess slow({"--site", MEDIAWRITER_TEST_DATA "/site.xml", "--fault", "stall:60000@archive"});
    const auto file = folder.path() / "stalled.mkv";
    MediaWriter writer(file, infoFor("Archive one", Timing::RangeBeginPlusPeriod), checks::noSpaceFloor());
    RangeExportOptions options;
    // Long enough that a read timeout does not end the request before the stop token does.
    options.readTimeoutMs = 60000;
    RangeExport job(serverOf(slow), {"arc-1", "Archive one"}, {{0, 0, std::nullopt}}, options);
    std::stop_source stop;
    std::thread canceller([&] { stop.request_stop(); });
    const RecordingSummary summary = job.run(writer, {}, stop.get_token());
    // The thread uses the stop source by reference and must be joined before either goes out of
    // scope; destroying a joinable std::thread terminates the process.
    canceller.join();
    EXPECT_EQ(summary.reason, EndReason::Cancelled);
    EXPECT_TRUE(checks::sha256sumAccepts(file));
}

TEST_F(RangeExportTest, TransientFailureIsAskedFourTimesThenTheExportFails)
{
    const orvane::SearchSettings server = serverOf(sim);
    const auto file = folder.path() / "broken.mkv";
    MediaWriter writer(file, infoFor("Archive broken", Timing::RangeBeginPlusPeriod), checks::noSpaceFloor());
    // Begin 0 and skip 0 reappear in the request's address, which is what the log is searched for
    // below.
    RangeExport job(server, {"arc-broken", "Archive broken"}, {{0, 0, std::nullopt}});
    const RecordingSummary summary = job.run(writer);
    EXPECT_EQ(summary.reason, EndReason::Failed);
    EXPECT_NE(summary.errorText.find("503"), std::string::npos) << summary.errorText;
    EXPECT_EQ(summary.frames, 0);
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    sim.stop(); // the log is whole once the server has ended
    const std::string log = fileText((folder.path() / "sim.log").string());
    std::size_t asked = 0;
    for (std::size_t at = log.find("/arc-broken/video?jpeg&begin=0&skip=0"); at != std::string::npos;
         at = log.find("/arc-broken/video?jpeg&begin=0&skip=0", at + 1))
        ++asked;
    // The first request and three repeats; the search moves on one character after each hit, so no
    // request is counted twice.
    EXPECT_EQ(asked, 4u) << log;
}

TEST_F(RangeExportTest, AnswersThatAreNoPicturesAreCountedAndEndTheSegmentWhenNothingElseComes)
{
    const orvane::SearchSettings server = serverOf(sim);
    const orvane::ArchiveRange range = someRange(server, "arc-damaged");
    const auto file = folder.path() / "damaged.mkv";
    MediaWriter writer(file, infoFor("Archive damaged", Timing::RangeBeginPlusPeriod), checks::noSpaceFloor());
    RangeExport job(server, {"arc-damaged", "Archive damaged"}, {{range.BeginMs, 0, std::nullopt}});
    const RecordingSummary summary = job.run(writer);
    // "image/jpeg" answers whose header no decoder reads: none written, each counted, and the
    // export does not ask the whole range for them.
    EXPECT_EQ(summary.frames, 0);
    // The range is longer than a minute, over 1500 frames at 40 ms, so 25 shows that the job gave
    // up early in it.
    EXPECT_EQ(summary.rejectedFrames, 25);
    EXPECT_EQ(summary.reason, EndReason::ServerStopped);
    EXPECT_EQ(nlohmann::json::parse(checks::readFile(file.string() + ".json"))["rejectedFrames"], 25);
}

TEST_F(RangeExportTest, LiveRecordingTakesDistinctPicturesForItsDuration)
{
    const auto file = folder.path() / "live.mkv";
    MediaWriter writer(file, infoFor("Live one", Timing::ClientClock), checks::noSpaceFloor());
    LiveRecording job(serverOf(sim), {"live-1", "Live one"}, std::chrono::milliseconds(1500));
    const Clock::time_point before = Clock::now();
    const RecordingSummary summary = job.run(writer);
    EXPECT_EQ(summary.reason, EndReason::Stopped) << summary.errorText;
    // The sim makes 25 pictures a second; a repeated one is not written again.
    EXPECT_GE(summary.frames, 10);
    // 1.5 seconds at 25 pictures a second is about 37, so the bounds leave room for a slow start
    // or missed pictures below and for timing slack above.
    EXPECT_LE(summary.frames, 45);
    // The time is optional and is read on the next line, so the test has to stop here if it is
    // absent.
    ASSERT_TRUE(summary.firstFrame);
    EXPECT_GE(*summary.firstFrame, before);
    const auto out = checks::extractedPictures(file, folder.path() / "out");
    ASSERT_EQ(static_cast<std::int64_t>(out.size()), summary.frames);
    // Starts at 1 because each picture is compared with the one before it; only neighbours must
    // differ.
    for (std::size_t n = 1; n < out.size(); ++n)
        EXPECT_FALSE(out[n] == out[n - 1]) << n;
    EXPECT_EQ(nlohmann::json::parse(checks::readFile(file.string() + ".json"))["timing"]["method"],
              "client clock on arrival");
}

TEST_F(RangeExportTest, LiveRecordingOfASourceWithoutPicturesEndsAsServerStopped)
{
    const auto file = folder.path() / "none.mkv";
    MediaWriter writer(file, infoFor("Nothing", Timing::ClientClock), checks::noSpaceFloor());
    LiveRecordingOptions options;
    // Keeps the pauses between repeated requests from slowing the test.
    options.retryPause = std::chrono::milliseconds(1);
    // The minute's duration is far longer than the retries take, so the missing source ends the
    // job, not the clock.
    LiveRecording job(serverOf(sim), {"no-such-camera", "Nothing"}, std::chrono::seconds(60), options);
    const RecordingSummary summary = job.run(writer);
    EXPECT_EQ(summary.reason, EndReason::ServerStopped);
    // The server's status is kept in the error text even though the reason is ServerStopped and
    // not Failed.
    EXPECT_NE(summary.errorText.find("404"), std::string::npos) << summary.errorText;
    EXPECT_EQ(summary.frames, 0);
    // A recording that got no picture still leaves a file with a matching checksum.
    EXPECT_TRUE(checks::sha256sumAccepts(file));
}
