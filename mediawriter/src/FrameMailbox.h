#pragma once
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "orvane/media/MediaWriter.h"

namespace orvane::media {

// One picture on its way from the fetching thread to the writing one.
struct FetchedFrame {
    std::string jpeg;
    Clock::time_point taken;
};

// A one-slot hand-over between one fetching thread and one writing thread: the next frame is
// fetched while this one is written, and the order is kept by construction. The fetcher ends it
// with finish(); the writer gives up on it with close(), after which put() refuses.
class FrameMailbox final {
public:
    // Waits for the slot. False when the writer has closed the mailbox.
    bool put(FetchedFrame&& frame)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_slot || m_closed; });
        if (m_closed)
            return false;
        m_slot = std::move(frame);
        m_changed.notify_all();
        return true;
    }

    // Waits for a frame; none once the fetcher has finished and the slot is empty.
    std::optional<FetchedFrame> take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_slot || m_finished; });
        std::optional<FetchedFrame> frame = std::move(m_slot);
        m_slot.reset();
        m_changed.notify_all();
        return frame;
    }

    void finish()
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_slot.reset();
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<FetchedFrame> m_slot;
    bool m_finished = false;
    bool m_closed = false;
};

} // namespace orvane::media
