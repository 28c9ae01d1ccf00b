#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "orvane/media/MediaWriter.h"

namespace livevideo {

// The frames received lately, as received (JPEG bytes and arrival time), kept so that a file
// begun when an event starts can open with what came before it. Holds at least `lead` of them
// (one frame older than that, so the file reaches back the whole lead) and never more than
// `maxBytes` of JPEG: the oldest go first. One thread.
class LeadInBuffer final {
public:
    struct Frame {
        std::string Jpeg;
        orvane::media::Clock::time_point Arrived;
        std::chrono::steady_clock::time_point Received;
    };

    void add(std::string_view jpeg, orvane::media::Clock::time_point arrived,
             std::chrono::steady_clock::time_point received, std::chrono::milliseconds lead, std::size_t maxBytes);
    // Hands over every frame kept, oldest first, and keeps none.
    std::deque<Frame> take();
    void clear();
    const std::deque<Frame>& frames() const { return m_frames; }
    std::size_t bytes() const { return m_bytes; }

private:
    void dropOldest();

    std::deque<Frame> m_frames;
    std::size_t m_bytes = 0;
};

} // namespace livevideo
