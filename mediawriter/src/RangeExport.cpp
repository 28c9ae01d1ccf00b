#include "orvane/media/RangeExport.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "FrameFetcher.h"
#include "FrameMailbox.h"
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
        // The frames are fetched on a thread of their own and written on this one, so the next
        // request is under way while a picture is written: the export goes as fast as the
        // server gives frames.
        const auto box = std::make_unique<FrameMailbox>();
        FrameMailbox& mailbox = *box;
        Ended ended;
        std::jthread fetching([&] {
            ended = fetchAll(mailbox);
            mailbox.finish();
        });
        EndReason reason = EndReason::Stopped;
        std::string error;
        try {
            while (std::optional<FetchedFrame> frame = mailbox.take()) {
                writer.addFrame(frame->jpeg, frame->taken);
                const RecordingSummary& summary = writer.summary();
                meter.report(summary.frames, summary.bytes, expectedFrames(), false);
                // A cancel ends the file at the frame the user saw counted, not at whatever the
                // fetcher had already handed over.
                if (m_cancel.cancelled())
                    break;
            }
        } catch (const std::exception& failure) {
            // The writer ended the file itself (a full disk, a failed write), or the progress
            // receiver failed: the request under way is cut off, the fetcher stops.
            error = failure.what();
            reason = EndReason::Failed;
            m_cancel.cancel();
        }
        mailbox.close();
        fetching.join();
        if (error.empty() && m_cancel.cancelled()) {
            reason = EndReason::Cancelled;
        } else if (error.empty()) {
            reason = ended.reason;
            error = ended.error;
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
    struct Ended {
        EndReason reason = EndReason::Stopped;
        std::string error;
    };

    // The fetching thread: every segment in turn, each picture handed to the writer.
    Ended fetchAll(FrameMailbox& mailbox)
    {
        Ended ended;
        try {
            FrameFetcher fetcher(m_server, m_options.readTimeoutMs, m_options.retries, m_options.retryPause, m_cancel);
            for (std::size_t i = 0; i < m_segments.size(); ++i) {
                const std::optional<EndReason> end =
                    fetchSegment(m_segments[i], m_segmentStarts[i], fetcher, mailbox, ended.error);
                ended.reason = end.value_or(EndReason::Stopped);
                if (end && *end != EndReason::ServerStopped)
                    break;
            }
        } catch (const std::exception& failure) {
            ended = {EndReason::Failed, failure.what()};
        }
        return ended;
    }

    // Nothing when the segment came to its last frame; ServerStopped when the server had no more
    // pictures; Cancelled or Failed to end the whole export (Stopped when the writer gave up).
    std::optional<EndReason> fetchSegment(const ArchiveSegment& segment, Clock::time_point start, FrameFetcher& fetcher,
                                          FrameMailbox& mailbox, std::string& error)
    {
        const std::string base = ArchiveFrameURL(m_server.Endpoint, m_source.moniker, segment.beginMs);
        ServerResponse answer;
        int rejectedInARow = 0;
        JpegHeaderReader jpeg;
        for (std::int64_t skip = std::max<std::int64_t>(0, segment.firstSkip);
             !segment.lastSkip || skip <= *segment.lastSkip; ++skip) {
            // The next frame is asked for while this one is handed on: the server renders it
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
            const Clock::time_point taken = start + std::chrono::milliseconds(skip * m_options.framePeriodMs);
            if (!mailbox.put({std::move(answer.Body), taken}))
                return EndReason::Stopped;
            answer.Body.clear();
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
