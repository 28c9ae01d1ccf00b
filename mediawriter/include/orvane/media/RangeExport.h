#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "orvane/RangesDocument.h"
#include "orvane/SourceSearch.h"
#include "orvane/media/ExportProgress.h"
#include "orvane/media/MediaWriter.h"

namespace orvane::media {

// One recorded range to take out: frames are asked for as playback asks them (begin exactly as
// the ranges document gave it, skip counted from there), from firstSkip to lastSkip, or until
// the server stops giving pictures when there is no lastSkip.
struct ArchiveSegment {
    std::int64_t beginMs = 0;
    std::int64_t firstSkip = 0;
    std::optional<std::int64_t> lastSkip;
};

// The ranges that overlap the period [periodBeginMs, periodEndMs) (archive time values), each
// cut to the period and to its own end (a recording that runs on into the next range is taken
// from that range, once): frames whose time begin + skip * framePeriodMs lies inside both.
// In the server's order; a range with no such frame is left out. Any thread; never throws.
std::vector<ArchiveSegment> segmentsWithin(const std::vector<ArchiveRange>& ranges, std::int64_t periodBeginMs,
                                           std::int64_t periodEndMs, std::int64_t framePeriodMs = 40);

struct RangeExportOptions {
    std::int64_t framePeriodMs = 40;  // a frame's time is its range's begin plus skip times this
    std::int32_t readTimeoutMs = 5000; // per wait for data, as playback's
    int retries = 3;                   // a transient failure (5xx, time-out, lost connection) is asked again
    std::chrono::milliseconds retryPause{250};
    std::chrono::milliseconds progressPeriod{200};
};

// A headless export of archive segments into one file: the frames are fetched over one
// keep-alive client, each written with its time (range begin plus skip times the period; the
// writer's info should say Timing::RangeBeginPlusPeriod). A segment ends where the server
// stops giving pictures (404, or an answer that is not a picture) or at its last frame; a
// transient failure is retried `retries` times `retryPause` apart before the export ends as
// Failed; any other refusal (401, 400) ends it at once. Cancelled, it ends at once (the request
// in flight is cut off) as Cancelled, with what came. Either way the file is closed, hashed
// and described when run() returns.
// run() belongs to one thread (a worker), which fetches and writes: each frame is asked for
// (HTTP/1.1 pipelining) before the one before it is written, so the server renders while the
// picture is written. cancel() may be called from any thread, also before run() or after it. No
// Qt, no globals: several jobs may run at once.
class RangeExport final {
public:
    RangeExport(SearchSettings server, ExportSource source, std::vector<ArchiveSegment> segments,
                RangeExportOptions options = {});
    ~RangeExport();
    RangeExport(const RangeExport&) = delete;
    RangeExport& operator=(const RangeExport&) = delete;

    // Runs the export to its end; `stop` is a second way to cancel. Gives the writer's final
    // summary (its reason tells how it ended, its errorText why it failed). Throws nothing but
    // bad_alloc: failures end up in the summary.
    const RecordingSummary& run(MediaWriter& writer, const ProgressCallback& progress = {},
                                std::stop_token stop = {});
    void cancel() noexcept;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvane::media
