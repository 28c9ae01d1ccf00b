#include "orvane/media/MediaWriter.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>
#include <cstdio>
#include <deque>
#include <fstream>
#include <system_error>

#include "FfmpegFunctions.h"
#include "JpegSize.h"
#include "Manifest.h"
#include "MatroskaMuxer.h"
#include "orvane/files/LocalTime.h"
#include "orvane/files/UserName.h"

namespace orvane::media {
namespace {

using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What stays in the operating system's hands at most: a process killed now loses less than this
// (plus the picture under way), which keeps a killed recording readable to a second before.
constexpr auto kFlushPeriod = 500ms;
constexpr auto kSpaceCheckPeriod = 1s;
constexpr std::int64_t kSpaceCheckFrames = 100;
constexpr std::int64_t kLastSubtitleMs = 1000;
// The pictures kept while FFmpeg's library is still loading, at most: a fetch at full speed fills
// this in well over the load's time, and past it the writer waits for the load.
constexpr std::size_t kKeptBytesBound = std::size_t{64} << 20;

// The free space came down to the floor: the picture was written, the file must end.
class SpaceFloorReached : public MediaWriterError {
public:
    using MediaWriterError::MediaWriterError;
};

std::string mebibytes(std::uint64_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

// The file's own name, or "<stem> (2)<ext>" and on when a file of that name exists: a recording
// never replaces another.
std::filesystem::path freeName(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return file;
    for (int n = 2; n < 10000; ++n) {
        std::filesystem::path candidate = file;
        candidate.replace_filename(file.stem().string() + " (" + std::to_string(n) + ")" + file.extension().string());
        if (!std::filesystem::exists(candidate, error))
            return candidate;
    }
    throw MediaWriterError("Cannot write " + file.string() + ": the name and its numbered variants are taken");
}

// The manifest and the description are written plainly, not synced: the recording itself is not
// synced either (a sync of a small file beside it would wait for the whole recording to reach the
// disk), and both can be made again from the file.
void writeSmallFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out)
        throw MediaWriterError("Cannot write " + file.string());
}

std::filesystem::path folderOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

bool isDiskFull(int averror)
{
    return averror == AVERROR(ENOSPC) || averror == AVERROR(EFBIG) || averror == AVERROR(EDQUOT);
}

// The recording's file, made empty with plain file I/O (the muxer opens it later, once FFmpeg is
// loaded), so that a name that cannot be written fails here and at once.
void makeEmptyFile(const std::filesystem::path& file)
{
    std::FILE* made = std::fopen(file.c_str(), "wb");
    if (!made)
        throw MediaWriterError("Cannot write " + file.string() + ": " + std::generic_category().message(errno));
    if (std::fclose(made) != 0) {
        const int error = errno;
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw MediaWriterError("Cannot write " + file.string() + ": " + std::generic_category().message(error));
    }
}

} // namespace

class MediaWriter::Impl {
public:
    Impl(std::filesystem::path file, RecordingInfo info, WriterLimits limits)
        : m_info(std::move(info)), m_limits(limits)
    {
        const std::filesystem::path folder = folderOf(file);
        std::error_code error;
        if (file.filename().empty() || file.filename() == "." || file.filename() == ".."
            || std::filesystem::is_directory(file, error))
            throw MediaWriterError("Cannot write " + file.string() + ": it names a folder, not a file");
        std::filesystem::create_directories(folder, error);
        if (error)
            throw MediaWriterError("Cannot write " + file.string() + ": " + error.message());
        checkFreeSpace(folder, file);
        m_summary.file = freeName(file);
        makeEmptyFile(m_summary.file);
        m_lastFlush = m_lastSpaceCheck = Steady::now();
    }

    Added addFrame(std::string_view jpeg, Clock::time_point taken)
    {
        if (m_summary.closed)
            throw MediaWriterError("The recording " + m_summary.file.string() + " has ended");
        const std::optional<PictureSize> size = m_jpeg.size(jpeg);
        if (!size) {
            ++m_summary.rejectedFrames;
            return Added::NotJpeg;
        }
        accept(taken);
        try {
            // FFmpeg's load starts with the first picture (ffmpegLoadEnded() starts it), not
            // before: while the loader binds the library every thread start in the process waits
            // for it (the C library's loader lock), and the fetching threads start before the
            // first picture comes. Until it is done the pictures are kept, so the fetch never
            // waits for it.
            if (!m_muxer && m_keptBytes + jpeg.size() <= kKeptBytesBound && !ffmpegLoadEnded()) {
                m_kept.push_back({std::string(jpeg), *size, taken});
                m_keptBytes += jpeg.size();
                return Added::Written;
            }
            writeKept();
            write(jpeg, *size, taken);
        } catch (const SpaceFloorReached& error) {
            m_kept.clear();
            close(EndReason::DiskFull, error.what());
            throw MediaWriterError(m_summary.errorText);
        } catch (const MediaWriterError& error) {
            m_kept.clear();
            close(writeFailureReason(), error.what());
            throw MediaWriterError(m_summary.errorText);
        }
        return Added::Written;
    }

    const RecordingSummary& close(EndReason reason, std::string errorText)
    {
        if (m_summary.closed)
            return m_summary;
        m_summary.reason = reason;
        m_summary.errorText = std::move(errorText);
        // The pictures kept wait for the load; a load that failed ends the file as it is.
        try {
            writeKept();
        } catch (const SpaceFloorReached& error) {
            noteFailure(EndReason::DiskFull, error.what());
        } catch (const MediaWriterError& error) {
            noteFailure(writeFailureReason(), error.what());
        }
        m_kept.clear();
        try {
            if (m_muxer) {
                if (m_pending && m_muxer->errorCode() == 0)
                    writePendingSubtitle(m_pending->ptsMs + lastSubtitleDuration());
                m_pending.reset();
                m_muxer->finish();
            }
        } catch (const MediaWriterError& error) {
            noteFailure(writeFailureReason(), error.what());
        }
        m_muxer.reset();
        m_summary.closed = true;
        // What the file holds, whatever was accepted and then lost to a failure.
        m_summary.frames = m_framesWritten;
        m_summary.lastFrame = m_lastWritten;
        if (!m_lastWritten)
            m_summary.firstFrame.reset();
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(m_summary.file, sizeError);
        if (!sizeError)
            m_summary.bytes = size;
        describe();
        return m_summary;
    }

    void noteEvent(const RecordedEvent& event)
    {
        if (m_summary.closed)
            return;
        for (RecordedEvent& known : m_summary.events) {
            if (known.kind == event.kind && known.start == event.start) {
                known = event;
                return;
            }
        }
        m_summary.events.push_back(event);
    }

    const RecordingSummary& summary() const { return m_summary; }

    std::chrono::milliseconds length() const
    {
        if (!m_summary.firstFrame || !m_summary.lastFrame)
            return std::chrono::milliseconds(0);
        return std::chrono::duration_cast<std::chrono::milliseconds>(*m_summary.lastFrame - *m_summary.firstFrame);
    }

private:
    struct PendingSubtitle {
        std::string text;
        std::int64_t ptsMs = 0;
    };

    void checkFreeSpace(const std::filesystem::path& folder, const std::filesystem::path& file) const
    {
        std::error_code error;
        const std::filesystem::space_info space = std::filesystem::space(folder, error);
        if (error)
            throw MediaWriterError("Cannot write " + file.string() + ": " + error.message());
        if (space.available < m_limits.freeSpaceFloor)
            throw MediaWriterError("The disk of " + folder.string() + " is full: " + mebibytes(space.available)
                                   + " free, below the floor of " + mebibytes(m_limits.freeSpaceFloor));
    }

    struct KeptFrame {
        std::string jpeg;
        PictureSize size;
        Clock::time_point taken;
    };

    // A picture counted as it is given: the summary and the progress tell it at once, though it
    // may be kept a while before it is written.
    void accept(Clock::time_point taken)
    {
        if (!m_summary.firstFrame)
            m_summary.firstFrame = taken;
        m_summary.lastFrame = taken;
        ++m_summary.frames;
    }

    EndReason writeFailureReason() const
    {
        return m_muxer && isDiskFull(m_muxer->errorCode()) ? EndReason::DiskFull : EndReason::Failed;
    }

    // The pictures kept while FFmpeg loaded, in the order given; waits for the load.
    void writeKept()
    {
        while (!m_kept.empty()) {
            const KeptFrame& frame = m_kept.front();
            write(frame.jpeg, frame.size, frame.taken);
            m_keptBytes -= frame.jpeg.size();
            m_kept.pop_front();
        }
    }

    void write(std::string_view jpeg, PictureSize size, Clock::time_point taken)
    {
        // Made for the first picture written: it opens the file through FFmpeg, waiting for its load.
        if (!m_muxer)
            m_muxer = std::make_unique<MatroskaMuxer>(ffmpegFunctions(), m_summary.file);
        if (!m_muxer->started())
            m_muxer->start(size.width, size.height, tags(*m_summary.firstFrame));
        std::int64_t pts = std::chrono::duration_cast<std::chrono::milliseconds>(taken - *m_summary.firstFrame).count();
        // Matroska wants rising times; a clock set back (or two pictures in one millisecond)
        // must not make the file unreadable.
        if (m_lastPts && pts <= *m_lastPts)
            pts = *m_lastPts + 1;
        if (m_pending)
            writePendingSubtitle(pts);
        m_muxer->writeVideo(jpeg, pts);
        // A frame's subtitle lasts until the next frame, so it is written when that one comes;
        // it goes out before the next picture, which keeps the packets in time order.
        m_pending = PendingSubtitle{files::localTimeText(taken) + " " + m_info.displayName, pts};
        m_lastPts = pts;
        ++m_framesWritten;
        m_lastWritten = taken;
        const Steady::time_point now = Steady::now();
        if (now - m_lastFlush >= kFlushPeriod) {
            m_muxer->flush();
            m_lastFlush = now;
        }
        m_summary.bytes = m_muxer->bytesWritten();
        if (now - m_lastSpaceCheck >= kSpaceCheckPeriod || m_framesWritten - m_framesAtSpaceCheck >= kSpaceCheckFrames) {
            m_lastSpaceCheck = now;
            m_framesAtSpaceCheck = m_framesWritten;
            const std::filesystem::path folder = folderOf(m_summary.file);
            try {
                checkFreeSpace(folder, m_summary.file);
            } catch (const MediaWriterError& error) {
                throw SpaceFloorReached(error.what());
            }
        }
    }

    void writePendingSubtitle(std::int64_t nextPts)
    {
        const PendingSubtitle pending = std::move(*m_pending);
        m_pending.reset();
        m_muxer->writeSubtitle(pending.text, pending.ptsMs, std::max<std::int64_t>(1, nextPts - pending.ptsMs));
    }

    std::int64_t lastSubtitleDuration() const
    {
        if (m_info.framePeriodMs && *m_info.framePeriodMs > 0)
            return *m_info.framePeriodMs;
        return kLastSubtitleMs;
    }

    MatroskaMuxer::Tags tags(Clock::time_point first) const
    {
        const std::string firstText = utcIsoText(first);
        return {
            {"title", m_info.displayName},
            {"DISPLAY_NAME", m_info.displayName},
            {"MONIKER", m_info.moniker},
            {"SERVER", m_info.server},
            {"FIRST_FRAME_UTC", firstText},
            {"creation_time", firstText},
            {"PROGRAM", m_info.program + " " + m_info.programVersion},
            {"TIMING", timingText(m_info.timing)},
        };
    }

    // A failure while ending: the first failure's reason and text stand, a later one is added.
    void noteFailure(EndReason reason, const std::string& text)
    {
        if (m_summary.reason != EndReason::DiskFull && m_summary.reason != EndReason::Failed)
            m_summary.reason = reason;
        m_summary.errorText = m_summary.errorText.empty() ? text : m_summary.errorText + "; " + text;
    }

    void describe()
    {
        const std::filesystem::path hashFile = m_summary.file.string() + ".sha256";
        const std::filesystem::path manifestFile = m_summary.file.string() + ".json";
        try {
            const std::string hex = sha256OfFile(m_summary.file);
            writeSmallFile(hashFile, sha256Line(hex, m_summary.file.filename().string()));
            m_summary.hashFile = hashFile;
            // The description is made from the final summary, so it names its own file as well.
            RecordingSummary described = m_summary;
            described.manifestFile = manifestFile;
            writeSmallFile(manifestFile, manifestJson(m_info, described, hex, files::currentUserName()));
            m_summary.manifestFile = manifestFile;
        } catch (const Error& error) {
            noteFailure(EndReason::Failed, error.what());
        }
    }

    RecordingInfo m_info;
    WriterLimits m_limits;
    JpegHeaderReader m_jpeg;
    RecordingSummary m_summary;
    std::unique_ptr<MatroskaMuxer> m_muxer; // made for the first picture written
    std::deque<KeptFrame> m_kept;
    std::size_t m_keptBytes = 0;
    std::int64_t m_framesWritten = 0;
    std::optional<Clock::time_point> m_lastWritten;
    std::optional<std::int64_t> m_lastPts;
    std::optional<PendingSubtitle> m_pending;
    Steady::time_point m_lastFlush;
    Steady::time_point m_lastSpaceCheck;
    std::int64_t m_framesAtSpaceCheck = 0;
};

MediaWriter::MediaWriter(std::filesystem::path file, RecordingInfo info, WriterLimits limits)
    : m_impl(std::make_unique<Impl>(std::move(file), std::move(info), limits))
{
}

MediaWriter::~MediaWriter()
{
    if (m_impl)
        m_impl->close(EndReason::Stopped, {});
}

MediaWriter::Added MediaWriter::addFrame(std::string_view jpeg, Clock::time_point taken)
{
    return m_impl->addFrame(jpeg, taken);
}

const RecordingSummary& MediaWriter::close(EndReason reason, std::string errorText)
{
    return m_impl->close(reason, std::move(errorText));
}

void MediaWriter::noteEvent(const RecordedEvent& event)
{
    m_impl->noteEvent(event);
}

bool MediaWriter::ended() const
{
    return m_impl->summary().closed;
}

const RecordingSummary& MediaWriter::summary() const
{
    return m_impl->summary();
}

std::chrono::milliseconds MediaWriter::length() const
{
    return m_impl->length();
}

} // namespace orvane::media
