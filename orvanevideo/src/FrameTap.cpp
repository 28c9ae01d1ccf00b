#include "FrameTap.h"

#include <utility>

#include "LiveRecorder.h"

namespace orvanevideo {

void TFrameTap::attach(std::shared_ptr<TLiveRecorder> recorder)
{
    const std::lock_guard lock(m_mutex);
    m_recorder = std::move(recorder);
}

void TFrameTap::offer(std::string_view jpeg, orvane::media::Clock::time_point taken)
{
    std::shared_ptr<TLiveRecorder> recorder;
    {
        const std::lock_guard lock(m_mutex);
        recorder = m_recorder;
    }
    // Outside the lock: the copy into the recording's queue need not hold the window up.
    if (recorder)
        recorder->offer(jpeg, taken);
}

} // namespace orvanevideo
