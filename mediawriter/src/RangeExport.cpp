#include "orvane/media/RangeExport.h"

#include <algorithm>
#include <optional>

#include "FrameFetcher.h"
#include "JpegSize.h"
#include "orvane/ArchiveUrls.h"
#include "orvane/files/LocalTime.h"

namespace orvane::media {
namespace {

// Pictures that are not JPEG (yet came as "jpeg") in a row before a segment is given up: a
// damaged frame is passed over and counted, a server that sends only such answers is not
// asked forever.
constexpr int kRejectedInARow = 25;

std::int64_t ceilDiv(std::int64_t a, std::int64_t b)
{
    return a / b + ((a % b != 0) && ((a > 0) == (b > 0)) ? 1 : 0);
}

} // namespace

std::vector<ArchiveSegment> segmentsWithin(const std::vector<ArchiveRange>& ranges, std::int64_t periodBeginMs,
                                           std::int64_t periodEndMs, std::int64_t framePeriodMs)
{
    std::vector<ArchiveSegment> segments;
    if (framePeriodMs <= 0)
        return segments;
    for (const ArchiveRange& range : ranges) {
        const std::int64_t from = std::max(range.BeginMs, periodBeginMs);
        const std::int64_t to = std::min(range.EndMs, periodEndMs); // exclusive
        if (from >= to)
            continue;
        ArchiveSegment segment;
        segment.beginMs = range.BeginMs;
        segment.firstSkip = ceilDiv(from - range.BeginMs, framePeriodMs);
        segment.lastSkip = ceilDiv(to - range.BeginMs, framePeriodMs) - 1;
        if (*segment.lastSkip >= segment.firstSkip)
            segments.push_back(segment);
    }
    return segments;
}

class RangeExport::Impl {
public:
    Impl(SearchSettings server, ExportSource source, std::vector<ArchiveSegment> segments, RangeExportOptions options)
        : m_server(std::move(server)), m_source(std::move(source)), m_segments(std::move(segments)), m_options(options)
    {
        if (m_options.framePeriodMs <= 0)
            m_options.framePeriodMs = 40;
        // The local time zone is read here, on the caller's thread: mktime sets the C library's
        // zone up on every call, and the fetching thread then only adds frame periods. A range's
        // frames are a period apart in real time, so a clock change inside one does not bend them.
        for (const ArchiveSegment& segment : m_segments)
            m_segmentStarts.push_back(files::fromLocalWallClockMs(segment.beginMs));
    }

    const RecordingSummary& run(MediaWriter& writer, const ProgressCallback& progress, std::stop_token stop)
    {
        const std::stop_callback onStop(stop, [this] { m_cancel.cancel(); });
        ProgressMeter meter(progress, m_options.progressPeriod);
        // One thread fetches and writes: each frame is asked for before the one before it is
        // written (FrameFetcher asks ahead), so the server renders while the picture is written.
        const auto write = [&](std::string& jpeg, Clock::time_point taken) {
            writer.addFrame(jpeg, taken);
            const RecordingSummary& summary = writer.summary();
            meter.report(summary.frames, summary.bytes, expectedFrames(), false);
        };
        EndReason reason = EndReason::Stopped;
        std::string error;
        std::string thrown;
        try {
            FrameFetcher fetcher(m_server, m_options.readTimeoutMs, m_options.retries, m_options.retryPause, m_cancel);
            for (std::size_t i = 0; i < m_segments.size(); ++i) {
                const std::optional<EndReason> end = fetchSegment(m_segments[i], m_segmentStarts[i], fetcher, write, error);
                reason = end.value_or(EndReason::Stopped);
                if (end && *end != EndReason::ServerStopped)
                    break;
            }
        } catch (const std::exception& failure) {
            // The writer ended the file itself (a full disk, a failed write), the progress
            // receiver failed, or the client could not be made.
            thrown = failure.what();
        }
        // A failure of the writer's first, then a cancel, then what the server gave.
        if (!thrown.empty()) {
            reason = EndReason::Failed;
            error = thrown;
        } else if (m_cancel.cancelled()) {
            reason = EndReason::Cancelled;
            error.clear();
        }
        const RecordingSummary& summary = writer.ended() ? writer.summary() : writer.close(reason, error);
        try {
            meter.report(summary.frames, summary.bytes, expectedFrames(), true);
        } catch (const std::exception&) {
            // The file is closed already; a last report that fails changes nothing in it.
        }
        return summary;
    }

    void cancel() noexcept { m_cancel.cancel(); }

private:
    // Nothing when the segment came to its last frame; ServerStopped when the server had no more
    // pictures; Cancelled or Failed to end the whole export. Each picture goes to `write`; a
    // cancel ends the file at the frame the user saw counted.
    template <class Write>
    std::optional<EndReason> fetchSegment(const ArchiveSegment& segment, Clock::time_point start, FrameFetcher& fetcher,
                                          const Write& write, std::string& error)
    {
        const std::string base = ArchiveFrameURL(m_server.Endpoint, m_source.moniker, segment.beginMs);
        ServerResponse answer;
        int rejectedInARow = 0;
        JpegHeaderReader jpeg;
        for (std::int64_t skip = std::max<std::int64_t>(0, segment.firstSkip);
             !segment.lastSkip || skip <= *segment.lastSkip; ++skip) {
            // The next frame is asked for while this one is written: the server renders it
            // meanwhile, as it would only once asked.
            const bool last = segment.lastSkip && skip == *segment.lastSkip;
            switch (fetcher.fetch(base + std::to_string(skip), answer, last ? std::string() : base + std::to_string(skip + 1))) {
            case Fetched::Picture: break;
            case Fetched::NoPicture: return EndReason::ServerStopped;
            case Fetched::Cancelled: return EndReason::Cancelled;
            case Fetched::Failed: error = fetcher.lastError(); return EndReason::Failed;
            }
            // The writer counts such answers; a server that sends nothing else is not asked forever.
            rejectedInARow = jpeg.size(answer.Body) ? 0 : rejectedInARow + 1;
            write(answer.Body, start + std::chrono::milliseconds(skip * m_options.framePeriodMs));
            if (m_cancel.cancelled())
                return EndReason::Cancelled;
            if (rejectedInARow >= kRejectedInARow)
                return EndReason::ServerStopped;
        }
        return std::nullopt;
    }

    std::optional<std::int64_t> expectedFrames() const
    {
        std::int64_t total = 0;
        for (const ArchiveSegment& segment : m_segments) {
            if (!segment.lastSkip)
                return std::nullopt;
            total += std::max<std::int64_t>(0, *segment.lastSkip - std::max<std::int64_t>(0, segment.firstSkip) + 1);
        }
        return total;
    }

    SearchSettings m_server;
    ExportSource m_source;
    std::vector<ArchiveSegment> m_segments;
    std::vector<Clock::time_point> m_segmentStarts; // each segment's begin as an instant
    RangeExportOptions m_options;
    CancelSignal m_cancel;
};

RangeExport::RangeExport(SearchSettings server, ExportSource source, std::vector<ArchiveSegment> segments,
                         RangeExportOptions options)
    : m_impl(std::make_unique<Impl>(std::move(server), std::move(source), std::move(segments), options))
{
}

RangeExport::~RangeExport() = default;

const RecordingSummary& RangeExport::run(MediaWriter& writer, const ProgressCallback& progress, std::stop_token stop)
{
    return m_impl->run(writer, progress, std::move(stop));
}

void RangeExport::cancel() noexcept
{
    m_impl->cancel();
}

} // namespace orvane::media
