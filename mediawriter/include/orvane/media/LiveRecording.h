#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>

#include "orvane/SourceSearch.h"
#include "orvane/media/ExportProgress.h"
#include "orvane/media/MediaWriter.h"

namespace orvane::media {

struct LiveRecordingOptions {
    std::int32_t readTimeoutMs = 2500; // per wait for data, as the live view's
    int retries = 3;
    std::chrono::milliseconds retryPause{250};
    std::chrono::milliseconds progressPeriod{200};
    // A picture equal to the one before (a server answers its latest frame again when asked
    // within one frame period) is not written again; the next request waits this long.
    std::chrono::milliseconds repeatPause{10};
};

// Records a live source for a while into one file: live pictures fetched back to back over one
// keep-alive client, each written with this computer's clock on arrival (the writer's info
// should say Timing::ClientClock). Ends Stopped when the duration (a steady clock) is over or
// when cancelled; ServerStopped when the server keeps refusing pictures (404 or an answer that
// is not a picture) after the retries; Failed on any other lasting failure; a transient one is
// retried `retries` times `retryPause` apart. Threads: as RangeExport.
class LiveRecording final {
public:
    LiveRecording(SearchSettings server, ExportSource source, std::chrono::milliseconds duration,
                  LiveRecordingOptions options = {});
    ~LiveRecording();
    LiveRecording(const LiveRecording&) = delete;
    LiveRecording& operator=(const LiveRecording&) = delete;

    const RecordingSummary& run(MediaWriter& writer, const ProgressCallback& progress = {},
                                std::stop_token stop = {});
    void cancel() noexcept;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvane::media
