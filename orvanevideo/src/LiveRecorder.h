#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "orvane/media/MediaWriter.h"

namespace orvanevideo {

// One live recording: the frames a live worker has fetched go into a queue and a thread of this
// object's own writes them, so neither the fetcher nor the UI thread ever waits for the disk.
// The queue is bounded: a disk slower than the camera loses frames (counted) rather than memory.
// The file is made (and a folder that cannot be written refused) by the constructor, which throws
// orvane::media::MediaWriterError. offer() is for any thread; stop() and the destructor for the
// owner's. When the writer ends the file by itself (disk full, a failed write) `ended` runs on the
// writing thread with the final summary; it is never called after stop() has returned.
class TLiveRecorder final {
public:
    using Ended = std::function<void(const orvane::media::RecordingSummary&)>;

    static constexpr std::size_t kMaxQueued = 32;

    TLiveRecorder(std::filesystem::path file, orvane::media::RecordingInfo info,
                  orvane::media::WriterLimits limits, Ended ended);
    // Stops as stop() does.
    ~TLiveRecorder();
    TLiveRecorder(const TLiveRecorder&) = delete;
    TLiveRecorder& operator=(const TLiveRecorder&) = delete;

    // Queues a copy of one answer's body taken at `taken`. Ignored once stopping or ended.
    void offer(std::string_view jpeg, orvane::media::Clock::time_point taken);

    // Writes what is queued, closes the file as Stopped (unless it ended by itself) and returns
    // the final summary. Later calls return the same.
    orvane::media::RecordingSummary stop();

    // What a view shows while recording: any thread.
    struct Progress {
        std::int64_t frames = 0;
        std::int64_t dropped = 0; // not written: the queue was full
        std::chrono::milliseconds length{0};
        bool ended = false;
    };
    Progress progress() const;
    // The file written, as the writer named it.
    const std::filesystem::path& file() const { return m_file; }

private:
    struct Item {
        std::string bytes;
        orvane::media::Clock::time_point taken;
    };

    void writeLoop();

    std::unique_ptr<orvane::media::MediaWriter> m_writer; // the writing thread's while it runs
    std::filesystem::path m_file;                         // the file written (the writer may number it)
    Ended m_ended;

    mutable std::mutex m_mutex; // guards everything below
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    std::vector<std::string> m_spare; // buffers that go round, so a steady stream allocates nothing
    bool m_stopping = false;
    bool m_writerEnded = false;
    Progress m_progress;
    orvane::media::RecordingSummary m_summary; // final once the thread has been joined
    bool m_joined = false;

    std::thread m_thread; // last: started once everything above exists
};

} // namespace orvanevideo
