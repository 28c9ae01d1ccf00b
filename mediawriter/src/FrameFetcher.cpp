/*
 * Fetches a job's pictures one request at a time, retrying failures that may pass, and throttles
 * its progress reports. A FrameFetcher registers its client with the CancelSignal for as long as
 * it lives, so a cancel from another thread reaches the request in flight; the signal must outlive
 * the fetcher. The flag is checked before each attempt, after an error and during the pause
 * between attempts. ProgressMeter works independently of both.
 */
#include "FrameFetcher.h"

#include "orvane/ContentType.h"
#include "orvane/Error.h"

namespace orvane::media {

void CancelSignal::cancel() noexcept
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex although it is atomic: otherwise it could change between pause()'s
        // check and its sleep, and the wake-up would be lost.
        m_cancelled.store(true);
        if (m_client)
            m_client->Cancel();
    }
    m_wake.notify_all();
}

bool CancelSignal::pause(std::chrono::milliseconds pause)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, pause, [this] { return m_cancelled.load(); });
}

void CancelSignal::attach(HttpClient* client)
{
    const std::lock_guard lock(m_mutex);
    m_client = client;
    // A cancel that came before the client did still cuts its first request off.
    if (m_client && m_cancelled.load())
        m_client->Cancel();
}

namespace {

RequestSettings requestSettings(const SearchSettings& server, std::int32_t readTimeoutMs)
{
    RequestSettings settings;
    settings.ReadTimeoutMs = readTimeoutMs;
    settings.Login = server.Login;
    settings.Password = server.Password;
    return settings;
}

} // namespace

FrameFetcher::FrameFetcher(const SearchSettings& server, std::int32_t readTimeoutMs, int retries,
                           std::chrono::milliseconds retryPause, CancelSignal& cancel)
    : m_client(requestSettings(server, readTimeoutMs)), m_retries(retries), m_retryPause(retryPause), m_cancel(cancel)
{
    m_cancel.attach(&m_client);
}

FrameFetcher::~FrameFetcher()
{
    // Waits for a cancel() that is using the client, so the client is destroyed only after that
    // call has let go of it.
    m_cancel.attach(nullptr);
}

Fetched FrameFetcher::fetch(const std::string& url, ServerResponse& into, const std::string& next)
{
    for (int attempt = 0;; ++attempt) {
        if (m_cancel.cancelled())
            return Fetched::Cancelled;
        const bool ahead = m_askAhead && !next.empty();
        try {
            if (ahead)
                m_client.GetAhead(url, next, into);
            else
                m_client.Get(url, into);
            if (IsJpegResponse(into.ContentType))
                return Fetched::Picture;
            m_lastError = "The answer is not a JPEG picture (Content-Type \"" + into.ContentType + "\")";
            return Fetched::NoPicture;
        } catch (const HttpStatusError& error) {
            // A cut-off request may end as an error, so the flag is looked at first: the result is
            // then Cancelled, and the last error stays as it was.
            if (m_cancel.cancelled())
                return Fetched::Cancelled;
            m_lastError = error.what();
            if (error.status() == 404)
                return Fetched::NoPicture;
            // A 401 ends here at once, while a 503 falls through to the retry.
            if (error.status() < 500)
                return Fetched::Failed;
        } catch (const Error& error) {
            if (m_cancel.cancelled())
                return Fetched::Cancelled;
            m_lastError = error.what(); // no connection, a time-out, a connection lost
            // Cleared only when the failed request had itself asked ahead, and never set again;
            // the retry below already asks for one address.
            m_askAhead = m_askAhead && !ahead;
        }
        // With 3 retries, attempts 0 to 2 are each followed by a pause and attempt 3 gives up:
        // four requests at most.
        if (attempt >= m_retries)
            return Fetched::Failed;
        if (!m_cancel.pause(m_retryPause))
            return Fetched::Cancelled;
    }
}

// The callback is held by reference and must outlive the meter.
ProgressMeter::ProgressMeter(const ProgressCallback& callback, std::chrono::milliseconds period)
    : m_callback(callback), m_period(period), m_start(std::chrono::steady_clock::now()), m_last(m_start)
{
}

void ProgressMeter::report(std::int64_t frames, std::uint64_t bytes, std::optional<std::int64_t> expected,
                           bool finished)
{
    if (!m_callback)
        return;
    const auto now = std::chrono::steady_clock::now();
    // With a period of 200 ms, a report 150 ms after the last is dropped and one at 200 ms goes
    // out; the final one always passes.
    if (!finished && now - m_last < m_period)
        return;
    m_last = now;
    ExportProgress progress;
    progress.frames = frames;
    progress.bytes = bytes;
    progress.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start);
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    // An average since the start, not the current rate: 50 frames in 2 s give 25.
    progress.framesPerSecond = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
    progress.expectedFrames = expected;
    progress.finished = finished;
    m_callback(progress);
}

} // namespace orvane::media
