// A live recording on its own: frames offered from a fetching thread reach the file in order, a
// stop writes what is queued first, and what comes after the stop is not written.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LiveRecorder.h"
#include "orvane/media/testing/MediaChecks.h"

using namespace orvanevideo;
namespace media = orvane::media::testing;

namespace {

orvane::media::RecordingInfo info()
{
    orvane::media::RecordingInfo info;
    info.displayName = "Yard";
    info.moniker = "cam";
    info.server = "127.0.0.1:3107";
    info.program = "video-test";
    info.programVersion = "1";
    return info;
}

TEST(LiveRecorder, WritesEveryFrameOfferedAndWhatIsQueuedBeforeItStops)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath(QStringLiteral("Yard.mkv")).toStdString();
    std::atomic<int> endedByItself{0};
    TLiveRecorder recorder(file, info(), orvane::media::testing::noSpaceFloor(), [&](const auto&) { ++endedByItself; });
    EXPECT_EQ(recorder.file(), file);
    constexpr int kFrames = 20; // fewer than the queue holds: none may be lost
    static_assert(kFrames < static_cast<int>(TLiveRecorder::kMaxQueued));
    std::vector<std::string> pictures;
    for (int i = 0; i < kFrames; ++i)
        pictures.push_back(media::makeTestJpeg(i, 64, 48));
    std::thread fetcher([&] {
        auto at = orvane::media::Clock::now();
        for (const std::string& picture : pictures) {
            recorder.offer(picture, at);
            at += std::chrono::milliseconds(40);
        }
        recorder.offer("not a picture", at); // counted by the writer, not written
    });
    fetcher.join();
    const orvane::media::RecordingSummary summary = recorder.stop();
    EXPECT_TRUE(summary.closed);
    EXPECT_EQ(summary.reason, orvane::media::EndReason::Stopped);
    EXPECT_EQ(summary.frames, kFrames);
    EXPECT_EQ(summary.rejectedFrames, 1);
    EXPECT_EQ(recorder.progress().dropped, 0);
    EXPECT_TRUE(recorder.progress().ended);
    recorder.offer(pictures.front(), orvane::media::Clock::now()); // after the stop: ignored
    EXPECT_EQ(recorder.stop().frames, kFrames);
    EXPECT_EQ(endedByItself.load(), 0);

    EXPECT_EQ(media::videoPacketCount(file), kFrames);
    EXPECT_EQ(media::extractedPictures(file, folder.filePath(QStringLiteral("out")).toStdString()), pictures);
    EXPECT_TRUE(media::sha256sumAccepts(file));
}

TEST(LiveRecorder, AFolderThatCannotBeWrittenFailsAtTheStart)
{
    QTemporaryDir folder;
    const std::filesystem::path plain = folder.filePath(QStringLiteral("plain")).toStdString();
    { std::ofstream(plain) << "x"; }
    EXPECT_THROW(TLiveRecorder(plain / "sub" / "x.mkv", info(), orvane::media::testing::noSpaceFloor(), {}), orvane::media::MediaWriterError);
}

} // namespace
