// The writer in a process of its own that is killed, or that meets its file-size limit: what is
// on the disk still reads, up to a second before the end.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <sstream>

#include "TempFolder.h"
#include "orvane/media/testing/MediaChecks.h"

namespace checks = orvane::media::testing;
using Steady = std::chrono::steady_clock;

namespace {

// The number in the last "written N" line of what the recorder printed so far.
int lastWritten(const std::string& out)
{
    int last = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("written ", 0) == 0)
            last = std::stoi(line.substr(8));
    return last;
}

} // namespace

TEST(WriterProcess, KilledRecorderLeavesFileReadableToASecondBefore)
{
    TempFolder folder;
    const auto file = folder.path() / "killed.mkv";
    QProcess recorder;
    recorder.start(QStringLiteral(TEST_RECORDER_PATH),
                   {QString::fromStdString(file.string()), QStringLiteral("1000"), QStringLiteral("20")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    std::string out;
    // Frames whose "written" line had come a second before the kill must be in the file.
    int writtenASecondBefore = 0;
    const Steady::time_point start = Steady::now();
    Steady::time_point second = start + std::chrono::milliseconds(2000);
    while (Steady::now() < start + std::chrono::milliseconds(3000)) {
        ASSERT_TRUE(recorder.waitForReadyRead(5000)) << "the recorder went quiet";
        out += recorder.readAllStandardOutput().toStdString();
        if (Steady::now() <= second)
            writtenASecondBefore = lastWritten(out);
    }
    recorder.kill(); // SIGKILL
    ASSERT_TRUE(recorder.waitForFinished(10000));
    out += recorder.readAllStandardOutput().toStdString();
    ASSERT_GT(writtenASecondBefore, 20) << out;
    const int inFile = checks::videoPacketCount(file);
    EXPECT_GE(inFile, writtenASecondBefore);
    EXPECT_LE(inFile, lastWritten(out));
    EXPECT_EQ(checks::videoCodec(file), "mjpeg");
}

TEST(WriterProcess, FileSizeLimitEndsAsDiskFullWithTheFileIntactAndHashed)
{
    TempFolder folder;
    const auto file = folder.path() / "full.mkv";
    // The shell sets the limit (in 512-byte blocks) and ignores SIGXFSZ, so a write past the
    // limit fails with EFBIG as on a full disk instead of killing the process.
    const int limitBlocks = 400;
    const std::string script = std::string("trap '' XFSZ; ulimit -f ") + std::to_string(limitBlocks) + "; exec \""
                               + TEST_RECORDER_PATH + "\" \"$0\" 500 0";
    const checks::ToolRun run = checks::runTool("/bin/sh", {"-c", script, file.string()});
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.out.find("error "), std::string::npos) << run.out;
    const int written = lastWritten(run.out);
    EXPECT_GT(written, 5) << run.out;
    EXPECT_LE(std::filesystem::file_size(file), std::uint64_t{512} * limitBlocks);
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    const nlohmann::json manifest = nlohmann::json::parse(checks::readFile(file.string() + ".json"));
    EXPECT_EQ(manifest["end"]["reason"], "disk full");
    EXPECT_FALSE(manifest["end"]["error"].get<std::string>().empty());
    EXPECT_EQ(checks::videoCodec(file), "mjpeg");
    // All but the cluster under way at the failure can be read.
    EXPECT_GT(checks::videoPacketCount(file), 0);
}
