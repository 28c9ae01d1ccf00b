/*
 * Runs ffprobe, ffmpeg and sha256sum over a finished recording and turns what they print into
 * values a test can compare. The tool-based readers go through runTool, which hands back the
 * child's status and both of its output streams. They differ on failure: the codec, packet count,
 * pictures and hash checks look at the status, while the times, subtitles and tags are taken from
 * whatever was printed. Test pictures are drawn in memory and compressed with TurboJPEG.
 */
#include "orvane/media/testing/MediaChecks.h"

#include <turbojpeg.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "orvane/files/ChildProcess.h"

namespace orvane::media::testing {

ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& workingFolder, int boundMs)
{
    const files::ChildRun child =
        files::runChild(program, arguments, workingFolder, std::chrono::milliseconds(boundMs));
    return {child.status, child.out, child.err};
}

std::string makeTestJpeg(int index, int width, int height)
{
    // Three bytes per pixel, rows without padding. The cast comes first so that the product is not
    // computed in int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // The casts wrap at 256: x = 319 with index 1 gives 326 - 256 = 70. The pixels
            // therefore repeat after 256 indices.
            p[0] = static_cast<unsigned char>(x + index * 7);
            p[1] = static_cast<unsigned char>(y + index * 13);
            p[2] = static_cast<unsigned char>((x ^ y) + index);
        }
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), &tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 TurboJPEG allocates the output itself, so it has to go back
    // through tjFree. Pitch 0 means tightly packed rows.
    if (!handle
        || tjCompress2(handle.get(), pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 80, 0) != 0)
        throw std::runtime_error("Cannot make a test picture");
    std::string jpeg(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    return jpeg;
}

std::string readFile(const std::filesystem::path& file)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string videoCodec(const std::filesystem::path& file)
{
    const ToolRun run = runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                            "stream=codec_name", "-of", "csv=p=0", file.string()});
    std::string codec = run.out;
    codec.erase(std::remove_if(codec.begin(), codec.end(), [](char c) { return c == '\n' || c == '\r'; }),
                codec.end());
    return run.status == 0 ? codec : std::string();
}

int videoPacketCount(const std::filesystem::path& file)
{
    const ToolRun run = runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_packets",
                                            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0",
                                            file.string()});
    if (run.status != 0)
        return -1;
    try {
        // stoi stops at the newline after the number and throws when nothing was printed, which
        // becomes -1 below.
        return std::stoi(run.out);
    } catch (const std::exception&) {
        return -1;
    }
}

std::vector<std::int64_t> videoPtsMs(const std::filesystem::path& file)
{
    // ffprobe prints pts in the stream's time base, which is milliseconds for Matroska's usual
    // 1/1000 scale.
    const ToolRun run = runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                            "packet=pts", "-of", "csv=p=0", file.string()});
    std::vector<std::int64_t> times;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            times.push_back(std::stoll(line));
    return times;
}

std::vector<std::string> extractedPictures(const std::filesystem::path& file, const std::filesystem::path& scratch)
{
    std::filesystem::create_directories(scratch);
    const ToolRun run = runTool("ffmpeg", {"-v", "error", "-nostdin", "-y", "-i", file.string(), "-map", "0:v",
                                           "-c", "copy", "-f", "image2", (scratch / "out%05d.jpg").string()});
    std::vector<std::string> pictures;
    if (run.status != 0)
        return pictures;
    // ffmpeg numbers the pictures from 1 and the first gap ends the loop, so use a fresh scratch
    // folder: higher numbers left there would be read too.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "out%05d.jpg", n);
        if (!std::filesystem::exists(scratch / name))
            break;
        pictures.push_back(readFile(scratch / name));
    }
    return pictures;
}

std::string subtitleText(const std::filesystem::path& file)
{
    return runTool("ffmpeg", {"-v", "error", "-nostdin", "-i", file.string(), "-map", "0:s:0", "-f", "srt", "-"}).out;
}

std::string formatTags(const std::filesystem::path& file)
{
    return runTool("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "default=nw=1", file.string()})
        .out;
}

bool sha256sumAccepts(const std::filesystem::path& file)
{
    // sha256sum looks up relative names from its working folder, hence the bare file name and the
    // parent path.
    const ToolRun run = runTool("sha256sum", {"-c", file.filename().string() + ".sha256"}, file.parent_path());
    return run.status == 0;
}

} // namespace orvane::media::testing
