/*
 * Asks a server for a live source's current picture again and again and gives each new one to a
 * MediaWriter. run() does the whole work on the caller's thread; the loop's way out decides the
 * reason and error text the writer is closed with. cancel() and the stop token both act through
 * the one CancelSignal, which the fetcher and the pauses share.
 */
#include "orvane/media/LiveRecording.h"

#include "FrameFetcher.h"
#include "orvane/ArchiveUrls.h"

namespace orvane::media {

class LiveRecording::Impl {
public:
    Impl(SearchSettings server, ExportSource source, std::chrono::milliseconds duration, LiveRecordingOptions options)
        : m_server(std::move(server)), m_source(std::move(source)), m_duration(duration), m_options(options)
    {
    }

    const RecordingSummary& run(MediaWriter& writer, const ProgressCallback& progress, std::stop_token stop)
    {
        // A stop requested before this line runs the callback at once, inside the constructor.
        const std::stop_callback onStop(stop, [this] { m_cancel.cancel(); });
        ProgressMeter meter(progress, m_options.progressPeriod);
        const auto end = std::chrono::steady_clock::now() + m_duration;
        // Stands when the duration runs out, and also when a cancel breaks the loop.
        EndReason reason = EndReason::Stopped;
        std::string error;
        try {
            FrameFetcher fetcher(m_server, m_options.readTimeoutMs, m_options.retries, m_options.retryPause, m_cancel);
            const std::string url = LiveFrameURL(m_server.Endpoint, m_source.moniker);
            ServerResponse answer;
            std::string previous;
            // The duration is checked before each request: a recording ends at most one request
            // (bounded by the read time-out) after it.
            while (std::chrono::steady_clock::now() < end) {
                // With m_options.retries at 2, answers without a picture lead to at most three
                // fetch() calls: this one and two more, each after a pause.
                Fetched fetched = fetcher.fetch(url, answer);
                // A 404 or an answer that is not a picture may come between two pictures of a
                // live source: it is asked again like a transient failure before it ends.
                for (int attempt = 0; fetched == Fetched::NoPicture && attempt < m_options.retries; ++attempt)
                    fetched = m_cancel.pause(m_options.retryPause) ? fetcher.fetch(url, answer) : Fetched::Cancelled;
                if (fetched == Fetched::Cancelled)
                    break;
                if (fetched != Fetched::Picture) {
                    reason = fetched == Fetched::NoPicture ? EndReason::ServerStopped : EndReason::Failed;
                    error = fetcher.lastError();
                    break;
                }
                // The same bytes as the picture written last are not a new picture: they are
                // skipped after a pause.
                if (answer.Body == previous) {
                    if (!m_cancel.pause(m_options.repeatPause))
                        break;
                    continue;
                }
                writer.addFrame(answer.Body, Clock::now());
                previous.swap(answer.Body);
                const RecordingSummary& summary = writer.summary();
                meter.report(summary.frames, summary.bytes, std::nullopt, false);
            }
        } catch (const std::exception& failure) {
            error = failure.what();
            reason = EndReason::Failed;
        }
        // A writer whose addFrame() failed on a write has closed itself with its own reason and
        // text, so those stand and the ones set here go unused. The returned reference points into
        // the writer and lives no longer than it.
        const RecordingSummary& summary = writer.ended() ? writer.summary() : writer.close(reason, error);
        try {
            meter.report(summary.frames, summary.bytes, std::nullopt, true);
        } catch (const std::exception&) {
            // The file is closed already.
        }
        return summary;
    }

    void cancel() noexcept { m_cancel.cancel(); }

private:
    SearchSettings m_server;
    ExportSource m_source;
    std::chrono::milliseconds m_duration;
    LiveRecordingOptions m_options;
    CancelSignal m_cancel;
};

LiveRecording::LiveRecording(SearchSettings server, ExportSource source, std::chrono::milliseconds duration,
                             LiveRecordingOptions options)
    : m_impl(std::make_unique<Impl>(std::move(server), std::move(source), duration, options))
{
}

LiveRecording::~LiveRecording() = default;

const RecordingSummary& LiveRecording::run(MediaWriter& writer, const ProgressCallback& progress, std::stop_token stop)
{
    return m_impl->run(writer, progress, std::move(stop));
}

void LiveRecording::cancel() noexcept
{
    m_impl->cancel();
}

} // namespace orvane::media
