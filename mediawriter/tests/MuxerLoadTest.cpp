// FFmpeg's muxer loaded on demand: pictures given while it loads are kept, not waited for, and
// come out all, in order, with their times; a library that cannot be loaded ends the file as
// failed, with the library and the loader's reason, still hashed and described.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "ArchiveInfo.h"
#include "FfmpegLoad.h"
#include "TempFolder.h"
#include "orvane/media/MediaWriter.h"
#include "orvane/media/MuxerLoad.h"
#include "orvane/media/testing/MediaChecks.h"

using namespace orvane::media;
namespace checks = orvane::media::testing;
using namespace std::chrono_literals;

namespace {

// Holds the next load back until open() (or a bound, so a writer that waited for it shows as a
// load that ended before the test let it).
class LoadGate final {
public:
    explicit LoadGate(const std::string& library)
    {
        restartFfmpegLoadForTesting(library, [opened = m_opened, loaded = m_passed] {
            opened.wait_for(60s);
            *loaded = true;
        });
    }
    void open() { m_open.set_value(); }
    bool passed() const { return *m_passed; }

private:
    std::promise<void> m_open;
    std::shared_future<void> m_opened = m_open.get_future().share();
    std::shared_ptr<std::atomic<bool>> m_passed = std::make_shared<std::atomic<bool>>(false);
};

bool waitForLoadToEnd()
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!ffmpegLoadEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return ffmpegLoadEnded();
}

class MuxerLoad : public ::testing::Test {
protected:
    // The next test in this process loads the real library again.
    void TearDown() override { restartFfmpegLoadForTesting(ffmpegLibraryName()); }
    TempFolder m_folder;
};

} // namespace

TEST_F(MuxerLoad, FramesGivenWhileItLoadsAreAllWrittenInOrderWithTheirTimes)
{
    LoadGate gate(ffmpegLibraryName());
    const auto file = m_folder.path() / "kept.mkv";
    const Clock::time_point begin(std::chrono::milliseconds(1765000000000));
    std::vector<std::string> given;
    MediaWriter writer(file, archiveInfo(), checks::noSpaceFloor());
    const auto add = [&](int n) {
        // Two sizes of picture: the header takes the first one's.
        given.push_back(n % 2 ? checks::makeTestJpeg(n, 160, 120) : checks::makeTestJpeg(n));
        return writer.addFrame(given.back(), begin + std::chrono::milliseconds(40 * n));
    };
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ(add(n), MediaWriter::Added::Written);
    // Counted at once, without waiting for the load.
    EXPECT_FALSE(gate.passed());
    EXPECT_EQ(writer.summary().frames, 10);
    EXPECT_EQ(writer.length(), 360ms);
    gate.open();
    ASSERT_TRUE(waitForLoadToEnd());
    // The next pictures go after the kept ones.
    for (int n = 10; n < 16; ++n)
        ASSERT_EQ(add(n), MediaWriter::Added::Written);
    const RecordingSummary summary = writer.close(EndReason::Stopped);
    EXPECT_EQ(summary.reason, EndReason::Stopped) << summary.errorText;
    EXPECT_EQ(summary.frames, 16);
    EXPECT_EQ(summary.bytes, std::filesystem::file_size(file));

    const std::vector<std::string> out = checks::extractedPictures(file, m_folder.path() / "out");
    ASSERT_EQ(out.size(), given.size());
    for (std::size_t n = 0; n < out.size(); ++n)
        EXPECT_TRUE(out[n] == given[n]) << "picture " << n << " changed or moved";
    const std::vector<std::int64_t> pts = checks::videoPtsMs(file);
    ASSERT_EQ(pts.size(), given.size());
    for (std::size_t n = 0; n < pts.size(); ++n)
        EXPECT_EQ(pts[n], static_cast<std::int64_t>(40 * n));
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    EXPECT_EQ(nlohmann::json::parse(checks::readFile(file.string() + ".json"))["frames"], 16);
}

TEST_F(MuxerLoad, FramesKeptWhenTheLoadFailsEndTheFileAsFailedHashedAndDescribed)
{
    LoadGate gate("libavformat-orvane-none.so.0");
    const auto file = m_folder.path() / "unloaded.mkv";
    MediaWriter writer(file, archiveInfo(), checks::noSpaceFloor());
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(writer.addFrame(checks::makeTestJpeg(n), Clock::now()), MediaWriter::Added::Written);
    gate.open();
    const RecordingSummary summary = writer.close(EndReason::Stopped);
    EXPECT_EQ(summary.reason, EndReason::Failed);
    EXPECT_NE(summary.errorText.find("Cannot load libavformat-orvane-none.so.0: "), std::string::npos)
        << summary.errorText;
    EXPECT_NE(summary.errorText.find("cannot open shared object file"), std::string::npos) << summary.errorText;
    // The description tells what the file holds: nothing.
    EXPECT_EQ(summary.frames, 0);
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    const nlohmann::json manifest = nlohmann::json::parse(checks::readFile(summary.manifestFile));
    EXPECT_EQ(manifest["end"]["reason"], "failed");
    EXPECT_EQ(manifest["end"]["error"], summary.errorText);
    EXPECT_EQ(manifest["frames"], 0);
    EXPECT_TRUE(manifest["firstFrame"].is_null());
}

TEST_F(MuxerLoad, FrameGivenAfterTheLoadFailedThrowsAndEndsTheFile)
{
    restartFfmpegLoadForTesting("libavformat-orvane-none.so.0");
    const auto file = m_folder.path() / "late.mkv";
    MediaWriter writer(file, archiveInfo(), checks::noSpaceFloor());
    // Loading ahead waits for the failed load and says nothing: the writer tells why.
    loadMuxer();
    ASSERT_TRUE(ffmpegLoadEnded());
    try {
        writer.addFrame(checks::makeTestJpeg(0), Clock::now());
        FAIL() << "no error";
    } catch (const MediaWriterError& error) {
        EXPECT_NE(std::string(error.what()).find("libavformat-orvane-none.so.0"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(writer.ended());
    EXPECT_EQ(writer.summary().reason, EndReason::Failed);
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    EXPECT_THROW(writer.addFrame(checks::makeTestJpeg(1), Clock::now()), MediaWriterError);
}
