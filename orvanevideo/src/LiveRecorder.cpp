/*
 * Queues video frames in memory and writes them to a media file on a separate thread. offer()
 * copies a frame into the queue and wakes writeLoop(), which takes frames out in order and passes
 * them to the writer with the lock released. The writer belongs to that thread until stop() has
 * joined it; other threads see its state through m_progress, updated under the mutex. Used buffers
 * go back to offer() through m_spare.
 */
#include "LiveRecorder.h"

#include <exception>
#include <utility>

namespace orvanevideo {

using orvane::media::EndReason;
using orvane::media::MediaWriter;
using orvane::media::RecordingSummary;

// The file name is copied out so that file() need not touch the writer, which the new thread uses
// from here on.
TLiveRecorder::TLiveRecorder(std::filesystem::path file, orvane::media::RecordingInfo info,
                             orvane::media::WriterLimits limits, Ended ended)
    : m_writer(std::make_unique<MediaWriter>(std::move(file), std::move(info), limits)),
      m_file(m_writer->summary().file),
      m_ended(std::move(ended)),
      m_thread([this] { writeLoop(); })
{
}

TLiveRecorder::~TLiveRecorder()
{
    stop();
}

void TLiveRecorder::offer(std::string_view jpeg, orvane::media::Clock::time_point taken)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping || m_writerEnded)
            return;
        // With 32 frames waiting, the new one is dropped and the older ones keep their place.
        if (m_queue.size() >= kMaxQueued) {
            ++m_progress.dropped;
            return;
        }
        std::string bytes;
        if (!m_spare.empty()) {
            bytes = std::move(m_spare.back());
            m_spare.pop_back();
        }
        bytes.assign(jpeg);
        m_queue.push_back(Item{std::move(bytes), taken});
    }
    m_wake.notify_one();
}

void TLiveRecorder::writeLoop()
{
    Item item;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (item.bytes.capacity() > 0)
                m_spare.push_back(std::move(item.bytes));
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and everything queued is written
            item = std::move(m_queue.front());
            m_queue.pop_front();
        }
        try {
            m_writer->addFrame(item.bytes, item.taken);
        } catch (const std::exception& error) {
            // The writer closes, hashes and describes the file itself on a disk that filled or a
            // write that failed; anything else ends it here, as the same kind of failure.
            if (!m_writer->ended())
                m_writer->close(EndReason::Failed, error.what());
        }
        const RecordingSummary& summary = m_writer->summary();
        const bool ended = m_writer->ended();
        {
            const std::lock_guard lock(m_mutex);
            m_progress.frames = summary.frames;
            m_progress.length = m_writer->length();
            if (ended) {
                m_progress.ended = true;
                m_writerEnded = true;
                // Frames still queued can no longer be written; m_writerEnded keeps offer() from
                // adding more.
                m_queue.clear();
            }
        }
        if (ended) {
            // Called without the lock, so the callback may use progress(). It must not call
            // stop(), which would join the thread it runs on.
            if (m_ended)
                m_ended(summary);
            return;
        }
    }
}

RecordingSummary TLiveRecorder::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_joined)
            return m_summary;
        // Set under the lock, so writeLoop() cannot miss it between testing its condition and
        // going to sleep.
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    // The thread has ended: the writer is this thread's now.
    const RecordingSummary& summary = m_writer->close(EndReason::Stopped);
    const std::lock_guard lock(m_mutex);
    m_summary = summary;
    m_progress.ended = true;
    m_joined = true;
    return m_summary;
}

TLiveRecorder::Progress TLiveRecorder::progress() const
{
    const std::lock_guard lock(m_mutex);
    return m_progress;
}

} // namespace orvanevideo
