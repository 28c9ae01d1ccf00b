#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FfmpegFunctions.h"

namespace orvane::media {

// libavformat's Matroska muxer (through the functions loaded, `av`) over one file: stream 0 is MJPEG video whose packets are the JPEG
// bytes as given, stream 1 plain UTF-8 subtitles; times are milliseconds (time base 1/1000).
// The constructor opens the file, made empty; the header waits for the first picture, whose size it
// needs. Clusters are kept short and handed to the disk each second (flush()), so what is on the
// disk is a readable file but for the last cluster. Errors throw MediaWriterError; errorCode()
// keeps the last failure's AVERROR for callers that tell a full disk from other faults.
// One thread at a time.
class MatroskaMuxer final {
public:
    MatroskaMuxer(const FfmpegFunctions& av, const std::filesystem::path& file);
    ~MatroskaMuxer();
    MatroskaMuxer(const MatroskaMuxer&) = delete;
    MatroskaMuxer& operator=(const MatroskaMuxer&) = delete;

    using Tags = std::vector<std::pair<std::string, std::string>>;
    bool started() const { return m_format != nullptr; }
    void start(int width, int height, const Tags& tags);

    void writeVideo(std::string_view jpeg, std::int64_t ptsMs);
    void writeSubtitle(std::string_view text, std::int64_t ptsMs, std::int64_t durationMs);
    // Ends the cluster under way and hands the buffered bytes to the operating system.
    void flush();
    // The trailer (cues, durations) when the file is whole, then the file closed. A failure of
    // the trailer still closes the file; the bytes written before stay.
    void finish();

    std::uint64_t bytesWritten() const;
    int errorCode() const { return m_error; }

private:
    void check(int result, const char* what);
    std::string errorText(int code) const;

    FfmpegFunctions m_av;
    std::filesystem::path m_file;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    std::uint64_t m_bytesAtClose = 0;
    int m_error = 0;
};

} // namespace orvane::media
