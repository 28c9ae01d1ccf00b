// The writer in this process, checked by ffprobe, ffmpeg and sha256sum: what goes in comes out
// byte for byte with its times, its subtitles, its tags and its description; bad pictures and
// folders that cannot take a file fail clearly and leave nothing half-made.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "ArchiveInfo.h"
#include "TempFolder.h"
#include "orvane/files/LocalTime.h"
#include "orvane/media/MediaWriter.h"
#include "orvane/media/testing/MediaChecks.h"

using namespace orvane::media;
namespace checks = orvane::media::testing;

namespace {

// A manifest that cannot be read comes back as empty text, on which parse throws, so the test
// fails here and not at a later comparison.
nlohmann::json manifestOf(const RecordingSummary& summary)
{
    return nlohmann::json::parse(checks::readFile(summary.manifestFile));
}

} // namespace

// Writes thirty frames 40 ms apart, closes, and then compares the file from outside with what went
// in: pictures, times, subtitles, tags, hash and manifest.
TEST(MediaWriter, FramesComeOutByteForByteWithTimesSubtitlesTagsAndManifest)
{
    TempFolder folder;
    // Nothing here creates "new folder", so the writer has to make it.
    const auto file = folder.path() / "new folder" / "export.mkv";
    // The number is read as local wall-clock time, so the instant depends on the machine's zone.
    // That is why the UTC texts below are checked for presence or form and not for their value.
    const Clock::time_point begin = orvane::files::fromLocalWallClockMs(1'765'000'000'000);
    std::vector<std::string> given;
    {
        MediaWriter writer(file, archiveInfo(), checks::noSpaceFloor());
        for (int n = 0; n < 30; ++n) {
            given.push_back(checks::makeTestJpeg(n));
            ASSERT_EQ(writer.addFrame(given.back(), begin + std::chrono::milliseconds(40 * n)), MediaWriter::Added::Written);
        }
        // The length runs from the first frame's time to the last one's: 29 gaps of 40 ms make
        // 1160 ms, not 1200.
        EXPECT_EQ(writer.length(), std::chrono::milliseconds(29 * 40));
        // Taken by reference because the check on the second close compares addresses.
        const RecordingSummary& summary = writer.close(EndReason::ServerStopped);
        EXPECT_TRUE(summary.closed);
        EXPECT_EQ(summary.frames, 30);
        // The count has to match the size on disk after closing, so it includes what close itself
        // adds to the file.
        EXPECT_EQ(summary.bytes, std::filesystem::file_size(file));
        EXPECT_EQ(summary.hashFile, file.string() + ".sha256");
        // Later calls give the same summary.
        EXPECT_EQ(&writer.close(EndReason::Cancelled), &summary);
        // The second close asked for Cancelled; the first reason stands.
        EXPECT_EQ(summary.reason, EndReason::ServerStopped);
    }
    EXPECT_EQ(checks::videoCodec(file), "mjpeg");
    EXPECT_EQ(checks::videoPacketCount(file), 30);
    const std::vector<std::string> out = checks::extractedPictures(file, folder.path() / "out");
    // An ASSERT, since the loop below uses the same index for both vectors.
    ASSERT_EQ(out.size(), given.size());
    for (std::size_t n = 0; n < out.size(); ++n)
        EXPECT_TRUE(out[n] == given[n]) << "picture " << n << " changed";
    const std::vector<std::int64_t> pts = checks::videoPtsMs(file);
    ASSERT_EQ(pts.size(), 30u);
    // Times count from the first frame, so they run 0, 40, 80 up to 1160.
    for (std::size_t n = 0; n < pts.size(); ++n)
        EXPECT_EQ(pts[n], static_cast<std::int64_t>(40 * n));
    EXPECT_TRUE(checks::sha256sumAccepts(file));

    const std::string subtitles = checks::subtitleText(file);
    EXPECT_NE(subtitles.find(orvane::files::localTimeText(begin) + " Hall camera «2»"), std::string::npos) << subtitles;
    EXPECT_NE(subtitles.find(orvane::files::localTimeText(begin + std::chrono::milliseconds(29 * 40))),
              std::string::npos);
    // The second frame's subtitle starts at its own time, 40 ms, and ends where the third frame
    // begins, at 80 ms.
    EXPECT_NE(subtitles.find("00:00:00,040 --> 00:00:00,080"), std::string::npos) << subtitles;

    const std::string tags = checks::formatTags(file);
    for (const char* expected : {"title=Hall camera «2»", "MONIKER={cam-2}", "SERVER=127.0.0.1:3107",
                                 "PROGRAM=orvane-export 1.0", "FIRST_FRAME_UTC="})
        EXPECT_NE(tags.find(expected), std::string::npos) << expected << " in\n" << tags;

    // The path is built from the video's name and not taken from the summary, which checks the
    // naming as well.
    const nlohmann::json manifest = nlohmann::json::parse(checks::readFile(file.string() + ".json"));
    EXPECT_EQ(manifest["file"], "export.mkv");
    EXPECT_EQ(manifest["source"]["displayName"], "Hall camera «2»");
    EXPECT_EQ(manifest["source"]["moniker"], "{cam-2}");
    EXPECT_EQ(manifest["server"], "127.0.0.1:3107");
    EXPECT_EQ(manifest["frames"], 30);
    EXPECT_EQ(manifest["rejectedFrames"], 0);
    EXPECT_EQ(manifest["bytes"], std::filesystem::file_size(file));
    // This wording stands for Timing::RangeBeginPlusPeriod, which archiveInfo sets.
    EXPECT_EQ(manifest["timing"]["method"], "range begin plus frame period");
    EXPECT_EQ(manifest["timing"]["framePeriodMs"], 40);
    EXPECT_EQ(manifest["end"]["reason"], "server stopped giving frames");
    EXPECT_FALSE(manifest["user"].get<std::string>().empty());
    EXPECT_EQ(manifest["programVersion"], "1.0");
    // Without a noted event the key is left out altogether; it is not an empty array.
    EXPECT_FALSE(manifest.contains("events"));
    const std::string first = manifest["firstFrame"];
    // The sample date serves for its length alone, 24 characters with milliseconds and Z.
    EXPECT_EQ(first.size(), std::string("2025-12-06T05:46:40.000Z").size());
    EXPECT_EQ(first.back(), 'Z');
}

// Refused answers leave the writer usable: two are counted, then two real pictures are still
// written and the file closes normally.
TEST(MediaWriter, AnswerThatIsNotAPictureIsCountedNotWritten)
{
    TempFolder folder;
    const auto file = folder.path() / "x.mkv";
    MediaWriter writer(file, archiveInfo(), checks::noSpaceFloor());
    const Clock::time_point now = Clock::now();
    EXPECT_EQ(writer.addFrame("<html>404</html>", now), MediaWriter::Added::NotJpeg);
    EXPECT_EQ(writer.addFrame("", now), MediaWriter::Added::NotJpeg);
    EXPECT_EQ(writer.addFrame(checks::makeTestJpeg(1), now), MediaWriter::Added::Written);
    // A clock set back still gives rising times.
    EXPECT_EQ(writer.addFrame(checks::makeTestJpeg(2), now - std::chrono::seconds(5)), MediaWriter::Added::Written);
    const RecordingSummary summary = writer.close(EndReason::Stopped);
    EXPECT_EQ(summary.frames, 2);
    EXPECT_EQ(summary.rejectedFrames, 2);
    EXPECT_EQ(manifestOf(summary)["rejectedFrames"], 2);
    EXPECT_EQ(checks::videoPacketCount(file), 2);
    const auto pts = checks::videoPtsMs(file);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_LT(pts[0], pts[1]);
    // After close a frame is an error, unlike a late event, which is ignored without one.
    EXPECT_THROW(writer.addFrame(checks::makeTestJpeg(3), now), MediaWriterError);
}

// Notes with the same kind and start describe one event, and the later note replaces the earlier
// one's end and score. The three notes made before close thus give two events.
TEST(MediaWriter, EventsNotedGoIntoTheDescriptionWithTheirLastWord)
{
    TempFolder folder;
    const auto file = folder.path() / "events.mkv";
    MediaWriter writer(file, archiveInfo(), checks::noSpaceFloor());
    // Built straight from epoch milliseconds, not from local time, so the UTC texts below hold in
    // any zone.
    const Clock::time_point start(std::chrono::milliseconds(1765000000123));
    writer.addFrame(checks::makeTestJpeg(1), start);
    writer.noteEvent({"motion", start, std::nullopt, 0.2});
    writer.noteEvent({"motion", start, start + std::chrono::milliseconds(2500), 0.4}); // its end
    writer.noteEvent({"motion", start + std::chrono::seconds(9), std::nullopt, 0.1});   // open at close
    const RecordingSummary summary = writer.close(EndReason::Stopped);
    writer.noteEvent({"motion", start + std::chrono::seconds(20), std::nullopt, 0.1}); // too late
    // Read after the late note, so the count of two also shows that this note did not reach the
    // file.
    const nlohmann::json events = manifestOf(summary)["events"];
    ASSERT_EQ(events.size(), 2u) << events.dump();
    EXPECT_EQ(events[0]["kind"], "motion");
    EXPECT_EQ(events[0]["start"], "2025-12-06T05:46:40.123Z");
    // 40.123 s plus 2500 ms gives 42.623 s.
    EXPECT_EQ(events[0]["end"], "2025-12-06T05:46:42.623Z");
    EXPECT_DOUBLE_EQ(events[0]["peakScore"].get<double>(), 0.4);
    EXPECT_TRUE(events[1]["end"].is_null());
}

TEST(MediaWriter, FileWithoutFramesIsStillClosedHashedAndDescribed)
{
    TempFolder folder;
    const auto file = folder.path() / "empty.mkv";
    RecordingSummary summary;
    {
        MediaWriter writer(file, archiveInfo(), checks::noSpaceFloor());
        // Copied, because the summary is used after the writer has gone out of scope.
        summary = writer.close(EndReason::Cancelled);
    }
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    const nlohmann::json manifest = manifestOf(summary);
    EXPECT_EQ(manifest["frames"], 0);
    EXPECT_EQ(manifest["end"]["reason"], "cancelled");
    // With no frame there is no first time, so the manifest holds null and the key is still
    // present.
    EXPECT_TRUE(manifest["firstFrame"].is_null());
}

TEST(MediaWriter, ExistingFileIsNeverReplaced)
{
    TempFolder folder;
    const auto file = folder.path() / "cam 10-00-00.mkv";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the writer looks for a free name.
    std::ofstream(file) << "earlier";
    MediaWriter writer(file, archiveInfo(), checks::noSpaceFloor());
    writer.addFrame(checks::makeTestJpeg(0), Clock::now());
    const RecordingSummary& summary = writer.close(EndReason::Stopped);
    // The number goes before the extension, and the hash check below uses this new name, not the
    // one asked for.
    EXPECT_EQ(summary.file, folder.path() / "cam 10-00-00 (2).mkv");
    EXPECT_EQ(checks::readFile(file), "earlier");
    EXPECT_TRUE(checks::sha256sumAccepts(summary.file));
}

// No close is called: leaving the inner block has to finish the video, its hash file and its
// manifest.
TEST(MediaWriter, DestructorClosesAsStopped)
{
    TempFolder folder;
    const auto file = folder.path() / "x.mkv";
    {
        MediaWriter writer(file, archiveInfo(), checks::noSpaceFloor());
        writer.addFrame(checks::makeTestJpeg(0), Clock::now());
    }
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    EXPECT_EQ(nlohmann::json::parse(checks::readFile(file.string() + ".json"))["end"]["reason"], "stopped");
}

// One way for the writer to refuse a target. The message is a part of the error text, not the
// whole of it.
struct RefusedCase {
    const char* name;
    std::uint64_t floor;
    const char* within; // relative to the test folder
    const char* message;
};

class RefusedFolder : public ::testing::TestWithParam<RefusedCase> {};

// A folder under a regular file fails for root as well; a floor above any disk's free space
// stands for a full disk.
TEST_P(RefusedFolder, FailsClearlyAndLeavesNothing)
{
    TempFolder folder;
    std::ofstream(folder.path() / "afile") << "x";
    // Made for each case, not just the one that targets it, so the folder starts with the same two
    // entries every time.
    std::filesystem::create_directory(folder.path() / "folder.mkv");
    const auto file = folder.path() / GetParam().within;
    WriterLimits limits;
    limits.freeSpaceFloor = GetParam().floor;
    try {
        // The constructor itself has to throw, before any frame is given. FAIL returns from the
        // test, so the checks after the catch are then skipped.
        MediaWriter writer(file, archiveInfo(), limits);
        FAIL() << "no error";
    } catch (const MediaWriterError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
    // Not a plain exists check, because in one case the target is the folder made above, which has
    // to stay.
    EXPECT_FALSE(std::filesystem::is_regular_file(file));
    // Counts the top level: "afile" and "folder.mkv". A third entry would be something the writer
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "something was made";
}

// The first two cases set the floor to 0 so that free space cannot be the cause; the third asks
// for 2^62 bytes free. The names become part of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(MediaWriter, RefusedFolder,
                         ::testing::Values(RefusedCase{"UnderAFile", 0, "afile/sub/x.mkv", "Cannot write"},
                                           RefusedCase{"FileIsAFolder", 0, "folder.mkv", "names a folder"},
                                           RefusedCase{"BelowTheFloor", std::uint64_t{1} << 62, "x.mkv",
                                                       "is full"}),
                         [](const auto& info) { return std::string(info.param.name); });
