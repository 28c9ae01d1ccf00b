#pragma once
#include <memory>
#include <string>

#include "FrameTap.h"
#include "FrameWorker.h"

namespace orvanevideo {

// The live view's worker: asks one address for a frame again and again over one keep-alive
// connection and shows every answer in order. Two threads: this worker's own fetches, and a
// companion decodes and shows, joined by a one-slot mailbox (FrameMailbox).
//
// While a core is free (CoreToSpare()) and the last answer shown was a frame, the fetcher reads
// each frame's header and, once the decoder has taken the frame, sends the next request while
// that frame is decoded and shown. Otherwise, and always after a failure until a frame is shown
// again, one answer at a time: the decoder keeps the slot until it is done, a failure's 250 ms
// pause included, so the next request waits for it.
// Every JPEG answer is also offered to the recording attached to Tap(), as it arrives.
class TLiveWorker : public TFrameWorker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLiveWorker)

public:
    using TFrameWorker::TFrameWorker;

    // Where a recording of this worker's frames is attached; any thread.
    const std::shared_ptr<TFrameTap>& Tap() const { return m_tap; }

protected:
    // Sets the loop up and starts the thread; once only.
    void StartLive(std::string url);

private:
    struct Pipeline;
    std::shared_ptr<TFrameTap> m_tap = std::make_shared<TFrameTap>();
};

} // namespace orvanevideo
