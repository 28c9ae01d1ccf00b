#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/Error.h"

namespace orvane::media {

using Clock = std::chrono::system_clock;

// How the frames' times were taken: on arrival by this computer's clock (live), or as the
// recording's begin plus a fixed period per frame (an archive range).
enum class Timing { ClientClock, RangeBeginPlusPeriod };

// How a file ended, as its description tells it.
enum class EndReason {
    Stopped,       // the user or the program stopped it
    Cancelled,     // an export cancelled half-way: a complete file of what came
    ServerStopped, // the server stopped giving pictures
    DiskFull,      // the free space came down to the floor
    Failed,        // any other failure; its text is in errorText
};

// What a file holds and who made it. Texts are UTF-8 (the file's tags and subtitles are).
// Never a password.
struct RecordingInfo {
    std::string displayName; // the source's display name
    std::string moniker;
    std::string server;      // host:port
    std::string program;     // the program that writes, and its version
    std::string programVersion;
    Timing timing = Timing::ClientClock;
    std::optional<std::int64_t> framePeriodMs; // with RangeBeginPlusPeriod
};

struct WriterLimits {
    // Writing stops (DiskFull) when the file system's free space would come below this, checked
    // before the file is made and while it is written.
    std::uint64_t freeSpaceFloor = std::uint64_t{1} << 30;
};

// Something that happened in what a file holds (motion found in the picture), as its description
// lists it. An event still under way when the file closed has no end.
struct RecordedEvent {
    std::string kind; // "motion"
    Clock::time_point start;
    std::optional<Clock::time_point> end;
    double peakScore = 0; // 0..1

    friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

// What a file holds, while it is written and after it is closed.
struct RecordingSummary {
    std::filesystem::path file;
    std::filesystem::path hashFile;     // <file>.sha256, once closed
    std::filesystem::path manifestFile; // <file>.json, once closed
    std::int64_t frames = 0;            // pictures written
    std::int64_t rejectedFrames = 0;    // answers that were not JPEG pictures: not written
    std::uint64_t bytes = 0;            // the file's size
    std::optional<Clock::time_point> firstFrame;
    std::optional<Clock::time_point> lastFrame;
    bool closed = false;
    EndReason reason = EndReason::Stopped;
    std::string errorText; // with Failed or DiskFull: the failure's own text
    std::vector<RecordedEvent> events; // in the order they started
};

// A recording that cannot be made or cannot go on: one message text.
class MediaWriterError : public Error {
public:
    using Error::Error;
};

// Writes JPEG pictures byte for byte into a Matroska file (video MJPEG, no re-encoding), each with
// its own time in milliseconds, with a subtitle track of each frame's local date and time and the
// source's name, and tags that say what the file holds. The file is readable up to the last
// second at every moment, so a process killed while writing leaves a file that plays. On close the
// file gets <file>.sha256 (sha256sum's format) and <file>.json (what it holds and how it ended).
// FFmpeg's muxer is not linked but loaded when the first picture is given, on a thread of its own,
// which spares every start of a program the binding of libavformat and the ~130 libraries it
// brings: the pictures given while it loads are kept (up to 64 MiB; past that addFrame waits for
// the load) and written in order once it is up, so what a killed process leaves holds them only
// once the load is done. A load that fails is a MediaWriterError naming the library and the
// loader's reason.
// One thread at a time uses one writer.
class MediaWriter {
public:
    // Makes the missing folders and the file (empty). Throws
    // MediaWriterError when the folder cannot be written or the free space is already below the
    // floor; nothing is left behind then.
    // A recording never replaces a file: when the name is taken, the writer takes
    // "<stem> (2)<ext>" (and on), and summary().file names the file it writes.
    // The container's header waits for the first picture (it carries the picture size and the
    // first frame's time); a file closed before any picture is empty, yet hashed and described.
    MediaWriter(std::filesystem::path file, RecordingInfo info, WriterLimits limits = {});
    // Closes the file as Stopped when nobody closed it.
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    enum class Added { Written, NotJpeg };
    // Writes one picture taken at `taken`. An answer that is not a JPEG picture is not written and
    // is counted. When the free space reaches the floor or a write fails, the writer ends the file
    // itself (closed, hashed and described, as DiskFull or Failed) and throws MediaWriterError;
    // ended() tells so after; so does a FFmpeg that cannot be loaded. Throws MediaWriterError also
    // when called after the file ended.
    Added addFrame(std::string_view jpeg, Clock::time_point taken);

    // Ends the file: the pictures kept written (waiting for FFmpeg's load), the container closed
    // properly, then the hash and the description; frames counts what the file holds. Later
    // calls give the same summary. Throws nothing; a failure here goes into the summary.
    const RecordingSummary& close(EndReason reason, std::string errorText = {});
    // Notes an event for the description: a new one, or (the same kind and start) a later word
    // on one noted before, such as its end. Ignored once the file has ended.
    void noteEvent(const RecordedEvent& event);

    bool ended() const;
    // The summary so far (frames, bytes, times), or the final one once ended.
    const RecordingSummary& summary() const;
    // The running length: the last frame's time less the first's.
    std::chrono::milliseconds length() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvane::media
