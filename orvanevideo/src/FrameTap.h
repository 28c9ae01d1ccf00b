#pragma once
#include <memory>
#include <mutex>
#include <string_view>

#include "orvane/media/MediaWriter.h"

namespace orvanevideo {

class TLiveRecorder;

// Where a live worker hands the bodies it fetched to a recording, if one is attached: the frames
// that are shown are the frames that are recorded, with no second request. attach() is the
// window's (UI thread), offer() the fetcher's; the mutex orders the two.
class TFrameTap final {
public:
    // None detaches; a recording detached may still take the frame being offered at that moment.
    void attach(std::shared_ptr<TLiveRecorder> recorder);
    void offer(std::string_view jpeg, orvane::media::Clock::time_point taken);

private:
    std::mutex m_mutex;
    std::shared_ptr<TLiveRecorder> m_recorder;
};

} // namespace orvanevideo
