#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "orvane/media/MediaWriter.h"

// What tests of recordings ask of a written file, answered by Debian's own tools (ffprobe,
// ffmpeg, sha256sum) as a user would run them, and test pictures to write. Each tool runs as a
// child process with a bound; a tool that does not end is killed and reported as status -1.
// One test thread.
namespace orvane::media::testing {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& workingFolder = {}, int boundMs = 60000);

// A JPEG picture of the given size whose pixels depend on `index`, so two indices differ.
std::string makeTestJpeg(int index, int width = 320, int height = 240);

// The video stream's codec name ("mjpeg"), as ffprobe reads it; empty when it cannot.
std::string videoCodec(const std::filesystem::path& file);
// The video stream's packets as ffprobe counts them; -1 when ffprobe fails.
int videoPacketCount(const std::filesystem::path& file);
// The video packets' presentation times in milliseconds, in file order.
std::vector<std::int64_t> videoPtsMs(const std::filesystem::path& file);
// The video packets taken out unchanged (ffmpeg -c copy into single JPEG files), in order.
std::vector<std::string> extractedPictures(const std::filesystem::path& file, const std::filesystem::path& scratch);
// The subtitle track as SubRip text.
std::string subtitleText(const std::filesystem::path& file);
// The container's tags, "key=value" per line.
std::string formatTags(const std::filesystem::path& file);
// sha256sum -c <file>.sha256, run in the file's folder.
bool sha256sumAccepts(const std::filesystem::path& file);

std::string readFile(const std::filesystem::path& file);

// A writer's limits without the free-space floor: tests write on whatever disk the machine has.
inline WriterLimits noSpaceFloor()
{
    WriterLimits limits;
    limits.freeSpaceFloor = 0;
    return limits;
}

} // namespace orvane::media::testing
