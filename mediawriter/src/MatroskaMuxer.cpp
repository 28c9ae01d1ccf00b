/*
 * Writes JPEG pictures and their subtitles into one Matroska file through a table of loaded FFmpeg
 * functions. The constructor opens the output, start() makes the streams and the header, and
 * finish() writes the trailer and closes. The two write methods use the streams, so start() must
 * have succeeded before them. Failures go through check(), which keeps the code in m_error; once
 * that is set, finish() leaves the trailer out.
 */
#include "MatroskaMuxer.h"

#include <cstdio>

#include "orvane/media/MediaWriter.h"

namespace orvane::media {
namespace {

constexpr AVRational kMilliseconds{1, 1000};

// Frees the options when start() is left, also by a throw. av_dict_free takes the pointer's
// address because av_dict_set may have changed the pointer.
struct DictionaryGuard {
    decltype(&::av_dict_free) free;
    AVDictionary* dictionary = nullptr;
    ~DictionaryGuard() { free(&dictionary); }
};

} // namespace

std::string MatroskaMuxer::errorText(int code) const
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    m_av.av_strerror(code, text, sizeof text);
    return text;
}

MatroskaMuxer::MatroskaMuxer(const FfmpegFunctions& av, const std::filesystem::path& file) : m_av(av), m_file(file)
{
    // "file:" keeps a name with a colon from being read as another protocol's address.
    const std::string url = "file:" + file.string();
    const int result = m_av.avio_open(&m_io, url.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        m_error = result;
        throw MediaWriterError("Cannot write " + file.string() + ": " + errorText(result));
    }
}

// Writes no trailer. The output is owned by m_io, so it is detached from the format context and
// closed on its own; after finish() both pointers are null and nothing is left to do.
MatroskaMuxer::~MatroskaMuxer()
{
    if (m_format) {
        m_format->pb = nullptr;
        m_av.avformat_free_context(m_format);
    }
    m_av.avio_closep(&m_io);
}

// Output is buffered, so a muxer call can succeed although an earlier write failed. The error kept
// in m_io then turns the good result into a failure.
void MatroskaMuxer::check(int result, const char* what)
{
    if (result >= 0 && m_io && m_io->error < 0)
        result = m_io->error;
    if (result < 0) {
        m_error = result;
        throw MediaWriterError("Cannot write " + m_file.string() + " (" + what + "): " + errorText(result));
    }
}

void MatroskaMuxer::start(int width, int height, const Tags& tags)
{
    AVFormatContext* format = nullptr;
    const int made = m_av.avformat_alloc_output_context2(&format, nullptr, "matroska", nullptr);
    if (made < 0 || !format)
        check(made < 0 ? made : AVERROR(ENOMEM), "muxer");
    // From here started() is true and the destructor frees the context, even when a later step
    // throws.
    m_format = format;
    m_format->pb = m_io;

    // The order of these two calls gives the stream indexes the write methods rely on: 0 for
    // pictures, 1 for subtitles.
    AVStream* video = m_av.avformat_new_stream(m_format, nullptr);
    AVStream* subtitles = m_av.avformat_new_stream(m_format, nullptr);
    if (!video || !subtitles)
        check(AVERROR(ENOMEM), "streams");
    video->time_base = kMilliseconds;
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    video->codecpar->width = width;
    video->codecpar->height = height;
    subtitles->time_base = kMilliseconds;
    subtitles->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    subtitles->codecpar->codec_id = AV_CODEC_ID_SUBRIP;
    for (const auto& [key, value] : tags)
        m_av.av_dict_set(&m_format->metadata, key.c_str(), value.c_str(), 0);

    // Short clusters, each written whole when it ends: a file cut off anywhere loses at most the
    // cluster under way. The size limit keeps a burst of large pictures from growing one cluster.
    DictionaryGuard options{m_av.av_dict_free};
    m_av.av_dict_set(&options.dictionary, "cluster_time_limit", "1000", 0);
    m_av.av_dict_set(&options.dictionary, "cluster_size_limit", "4194304", 0);
    // No CRC-32 elements: the whole file's SHA-256 beside it checks every byte already, and
    // the table CRC over every cluster cost as much as a tenth of an export's time.
    m_av.av_dict_set(&options.dictionary, "write_crc32", "0", 0);
    check(m_av.avformat_write_header(m_format, &options.dictionary), "header");
    flush();
}

void MatroskaMuxer::writeVideo(std::string_view jpeg, std::int64_t ptsMs)
{
    AVPacket* packet = m_av.av_packet_alloc();
    if (!packet)
        check(AVERROR(ENOMEM), "frame");
    // Not reference-counted: av_write_frame reads the bytes and keeps nothing.
    packet->data = reinterpret_cast<std::uint8_t*>(const_cast<char*>(jpeg.data()));
    packet->size = static_cast<int>(jpeg.size());
    packet->stream_index = 0;
    packet->pts = packet->dts = ptsMs;
    // Each JPEG decodes without its neighbours, so a player can seek to any picture.
    packet->flags = AV_PKT_FLAG_KEY;
    // avformat_write_header may have replaced the time base asked for, so the times are converted
    // to the one the stream has now.
    m_av.av_packet_rescale_ts(packet, kMilliseconds, m_format->streams[0]->time_base);
    const int result = m_av.av_write_frame(m_format, packet);
    // Freed before check(), whose throw would otherwise leak the packet.
    m_av.av_packet_free(&packet);
    check(result, "frame");
}

void MatroskaMuxer::writeSubtitle(std::string_view text, std::int64_t ptsMs, std::int64_t durationMs)
{
    AVPacket* packet = m_av.av_packet_alloc();
    if (!packet)
        check(AVERROR(ENOMEM), "subtitle");
    packet->data = reinterpret_cast<std::uint8_t*>(const_cast<char*>(text.data()));
    packet->size = static_cast<int>(text.size());
    packet->stream_index = 1;
    packet->pts = packet->dts = ptsMs;
    packet->duration = durationMs;
    packet->flags = AV_PKT_FLAG_KEY;
    // Converts the duration along with the times.
    m_av.av_packet_rescale_ts(packet, kMilliseconds, m_format->streams[1]->time_base);
    const int result = m_av.av_write_frame(m_format, packet);
    m_av.av_packet_free(&packet);
    check(result, "subtitle");
}

void MatroskaMuxer::flush()
{
    // A null packet makes the muxer end its cluster; avio_flush alone would not reach the bytes
    // the muxer still holds.
    if (m_format)
        check(m_av.av_write_frame(m_format, nullptr), "flush");
    m_av.avio_flush(m_io);
    // avio_flush returns nothing, so a result of 0 is passed to have check() look at the error in
    // m_io.
    check(0, "flush");
}

void MatroskaMuxer::finish()
{
    // A second call finds the output closed and does nothing.
    if (!m_io)
        return;
    int result = 0;
    if (m_format && m_error == 0)
        result = m_av.av_write_trailer(m_format);
    if (result >= 0 && m_io->error < 0)
        result = m_io->error;
    m_av.avio_flush(m_io);
    // Taken while the output is still open, for bytesWritten() to give afterwards.
    m_bytesAtClose = static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_av.avio_size(m_io)));
    if (m_format) {
        m_format->pb = nullptr;
        m_av.avformat_free_context(m_format);
        m_format = nullptr;
    }
    const int closed = m_av.avio_closep(&m_io);
    // The first failure counts: the result of closing is used only when all went well before.
    if (result >= 0)
        result = closed;
    // A failure recorded earlier was thrown by check() already, so it is not thrown again here.
    if (result < 0 && m_error == 0) {
        m_error = result;
        throw MediaWriterError("Cannot write " + m_file.string() + " (end): " + errorText(result));
    }
}

std::uint64_t MatroskaMuxer::bytesWritten() const
{
    if (!m_io)
        return m_bytesAtClose;
    // Seeking by 0 moves nothing and returns the position, bytes still buffered included; a
    // negative error code becomes 0.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_av.avio_seek(m_io, 0, SEEK_CUR)));
}

} // namespace orvane::media
