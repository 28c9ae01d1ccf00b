#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "FrameWorker.h"

namespace orvanevideo {

// The archive playback worker: asks for a range's frames one at a time over one keep-alive
// connection, each request naming how many frames have been shown, and shows each answer before
// the next request goes. The operator may pause it and step through the frames one by one.
class TPlaybackWorker : public TFrameWorker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPlaybackWorker)

public:
    using TFrameWorker::TFrameWorker;

    // UI thread. A paused worker makes no request; a step while paused asks once for the frame
    // one after (+1) or before (-1) the one on show, never below frame 0, and playing on goes on
    // from the frame after the one on show. Before the start they do nothing.
    void SetPaused(bool paused);
    bool Paused() const;
    void Step(int delta);

protected:
    // Starts playing from frame 0; `address` runs up to and including "&skip=", the number of
    // frames shown so far completes it. Once only.
    void StartPlayback(std::string address);

private:
    struct Loop;
    std::shared_ptr<Loop> m_loop;
};

} // namespace orvanevideo
