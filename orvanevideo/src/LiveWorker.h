#pragma once
#include <memory>
#include <string>

#include "FrameTap.h"
#include "FrameWorker.h"

namespace orvanevideo {

// The live view's worker: asks one address for a frame again and again over one keep-alive
// connection and shows every answer in order.
//
// While a core is free (CoreToSpare()) and the last answer shown was a frame, the fetcher reads
// each frame's header and hands the frame to a companion thread through a one-slot mailbox
// (FrameMailbox): the next request goes while that frame is decoded and shown. Otherwise (many
// windows, or a failure until a frame is shown again) there is nothing to overlap, and the
// fetcher decodes and shows the answer itself, a failure's 250 ms pause included, once the
// companion has finished what it took.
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
