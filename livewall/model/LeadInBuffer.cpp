#include "LeadInBuffer.h"

#include <utility>

namespace livevideo {

void LeadInBuffer::add(std::string_view jpeg, orvane::media::Clock::time_point arrived,
                       std::chrono::steady_clock::time_point received, std::chrono::milliseconds lead,
                       std::size_t maxBytes)
{
    m_frames.push_back(Frame{std::string(jpeg), arrived, received});
    m_bytes += jpeg.size();
    // The oldest frame stays while the next one is still within the lead: it is the frame that
    // covers the lead's beginning.
    const auto from = received - lead;
    while (m_frames.size() >= 2 && m_frames[1].Received <= from)
        dropOldest();
    while (!m_frames.empty() && m_bytes > maxBytes)
        dropOldest();
}

std::deque<LeadInBuffer::Frame> LeadInBuffer::take()
{
    std::deque<Frame> out = std::exchange(m_frames, {});
    m_bytes = 0;
    return out;
}

void LeadInBuffer::clear()
{
    m_frames.clear();
    m_bytes = 0;
}

void LeadInBuffer::dropOldest()
{
    m_bytes -= m_frames.front().Jpeg.size();
    m_frames.pop_front();
}

} // namespace livevideo
