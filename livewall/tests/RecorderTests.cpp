// A cell's recording without a server: the file names, the claims that keep two cells' files
// apart, and the recorder a worker drives, fed test pictures at chosen times so that a file's
// length runs out without waiting for it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "CellRecorder.h"
#include "RecordingFiles.h"
#include "orvane/media/testing/MediaChecks.h"

using namespace livevideo;
using namespace std::chrono_literals;
namespace checks = orvane::media::testing;
namespace fs = std::filesystem;

namespace {

std::tm localFields(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(RecordingFile, NamesTheSourceTheDayAndTheTime)
{
    const std::tm at = localFields(2026, 12, 17, 9, 5, 7);
    const struct {
        const char* name;
        const char* moniker;
        const char* expected;
    } cases[] = {
        {"Video\\Cameras\\Alpha", "cam-a", "/v/Video_Cameras_Alpha/2026-12-17/Video_Cameras_Alpha 09-05-07.mkv"},
        {"Gate: north/east", "x", "/v/Gate_ north_east/2026-12-17/Gate_ north_east 09-05-07.mkv"},
        {"Камера склада", "x", "/v/Камера склада/2026-12-17/Камера склада 09-05-07.mkv"},
        {"", "cam/1", "/v/cam_1/2026-12-17/cam_1 09-05-07.mkv"},
        {"..", "", "/v/Source/2026-12-17/Source 09-05-07.mkv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordingFile("/v", c.name, c.moniker, at).string(), c.expected) << c.name;
}

TEST(RecordingFile, IsDueWhenItsLengthHasRun)
{
    const std::chrono::steady_clock::time_point opened{};
    EXPECT_FALSE(fileIsDue(opened, opened, 15min));
    EXPECT_FALSE(fileIsDue(opened, opened + 15min - 1ms, 15min));
    EXPECT_TRUE(fileIsDue(opened, opened + 15min, 15min));
    EXPECT_TRUE(fileIsDue(opened, opened + 2h, 15min));
}

// Two cells of one camera start in the same second: the second claim, or a file already on disk,
// gets a numbered name; a released name is free again.
TEST(RecordingNames, KeepTwoCellsFilesApart)
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    RecordingNames names;
    const fs::path wanted = folder / "Gate 10-00-00.mkv";
    EXPECT_EQ(names.claim(wanted), wanted);
    EXPECT_EQ(names.claim(wanted), folder / "Gate 10-00-00 (2).mkv");
    std::ofstream(folder / "Gate 10-00-00 (3).mkv") << "someone's";
    EXPECT_EQ(names.claim(wanted), folder / "Gate 10-00-00 (4).mkv");
    names.release(wanted);
    EXPECT_EQ(names.claim(wanted), wanted);
}

// The recorder as a worker drives it, frames at chosen times.
class Recorder : public testing::Test {
protected:
    Recorder() { target.On = false; }

    RecordTarget on(const fs::path& where) const
    {
        RecordTarget t;
        t.On = true;
        t.Folder = where;
        t.DisplayName = "Video\\Cameras\\Gate";
        t.Moniker = "cam-gate";
        t.Server = "127.0.0.1:3107";
        t.FileLength = 1min;
        t.Turn = 1;
        return t;
    }
    // Frame `i`, taken i seconds after the start, so that files begun by different frames have
    // names of their own.
    bool feed(int i)
    {
        return recorder.take(checks::makeTestJpeg(i, 64, 48), start + std::chrono::seconds(i),
                             steadyStart + std::chrono::seconds(i));
    }
    // A file that gave way to the next closes on a thread of its own: waited for, with a bound.
    bool closesWell(const fs::path& file) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!fs::exists(file.string() + ".json") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return closedWell(file);
    }
    bool closedWell(const fs::path& file) const
    {
        return fs::exists(file.string() + ".json") && checks::sha256sumAccepts(file)
               && checks::videoCodec(file) == "mjpeg";
    }

    QTemporaryDir dir;
    const fs::path folder{dir.path().toStdString()};
    RecordTarget target;
    std::shared_ptr<RecordOrder> order = std::make_shared<RecordOrder>();
    CellRecorder recorder{order, std::make_shared<RecordingNames>()};
    const orvane::media::Clock::time_point start = orvane::media::Clock::now();
    const std::chrono::steady_clock::time_point steadyStart = std::chrono::steady_clock::now();
};

TEST_F(Recorder, WritesNothingUntilAsked)
{
    EXPECT_FALSE(feed(0));
    EXPECT_FALSE(recorder.status().Writing);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A file runs its length, then the next frame begins another; turned off and on again (a new
// turn) is another file too; each closed file is whole, hashed and described.
TEST_F(Recorder, BeginsNewFilesByLengthAndTurn)
{
    order->set(on(folder));
    EXPECT_TRUE(feed(0));
    const fs::path first = recorder.status().File;
    EXPECT_TRUE(recorder.status().Writing);
    feed(30);
    EXPECT_EQ(recorder.status().Length, 30s);
    EXPECT_EQ(recorder.status().File, first);
    feed(60); // a minute after the file began
    const fs::path second = recorder.status().File;
    EXPECT_NE(second, first);
    EXPECT_EQ(recorder.status().Length, 0s);
    ASSERT_TRUE(closesWell(first));
    EXPECT_EQ(checks::videoPacketCount(first), 2);

    RecordTarget again = on(folder);
    again.Turn = 2;
    order->set(again);
    feed(61);
    EXPECT_NE(recorder.status().File, second);
    ASSERT_TRUE(closesWell(second));
    EXPECT_EQ(checks::videoPacketCount(second), 1);
    const fs::path third = recorder.status().File;
    recorder.close();
    ASSERT_TRUE(closedWell(third));
}

// Turned off while no frame comes (a camera gone quiet): the file is closed all the same.
TEST_F(Recorder, TurnedOffClosesWithoutAFrame)
{
    order->set(on(folder));
    feed(0);
    const fs::path file = recorder.status().File;
    order->set(RecordTarget{});
    EXPECT_TRUE(recorder.follow());
    EXPECT_FALSE(recorder.status().Writing);
    EXPECT_TRUE(recorder.status().Problem.empty());
    EXPECT_TRUE(closedWell(file));
    EXPECT_FALSE(recorder.follow());
}

// A folder that cannot be made stops recording with its reason, and the recorder does not try
// again for every frame; asked anew, with a folder it can make, it records.
TEST_F(Recorder, RefusedFolderWaitsUntilAskedAgain)
{
    std::ofstream(folder / "blocker") << "kept";
    order->set(on(folder / "blocker" / "videos"));
    EXPECT_TRUE(feed(0));
    EXPECT_FALSE(recorder.status().Writing);
    EXPECT_NE(recorder.status().Problem.find("blocker"), std::string::npos) << recorder.status().Problem;
    EXPECT_FALSE(feed(1));

    RecordTarget again = on(folder / "videos");
    again.Turn = 2;
    order->set(again);
    EXPECT_TRUE(feed(2));
    EXPECT_TRUE(recorder.status().Writing);
    EXPECT_TRUE(recorder.status().Problem.empty());
    // An answer that is not a picture is not written, and stops nothing.
    feed(3);
    recorder.take("<html>busy</html>", start + 4s, steadyStart + 4s);
    EXPECT_TRUE(recorder.status().Writing);
    const fs::path file = recorder.status().File;
    recorder.close();
    ASSERT_TRUE(closedWell(file));
    EXPECT_EQ(checks::videoPacketCount(file), 2);
}

} // namespace
