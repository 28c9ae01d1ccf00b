#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "orvane/HttpClient.h"
#include "orvane/SourceSearch.h"
#include "orvane/media/ExportProgress.h"

namespace orvane::media {

// A job's cancel: a flag any thread sets, which also cuts off the request in flight and wakes a
// pause. The job's thread registers its client while it runs.
class CancelSignal final {
public:
    void cancel() noexcept;
    bool cancelled() const noexcept { return m_cancelled.load(); }
    // Waits `pause` unless cancelled meanwhile; true when the whole pause passed.
    bool pause(std::chrono::milliseconds pause);
    void attach(HttpClient* client);

private:
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    HttpClient* m_client = nullptr; // under m_mutex
};

// What one frame request came to, after its retries.
enum class Fetched {
    Picture,   // a JPEG answer, in the response
    NoPicture, // 404, or an answer that is not a picture: the server has none
    Failed,    // a refusal, or a transient failure that outlasted the retries
    Cancelled,
};

// Asks for frames over one kept-alive client with the server's credentials, retrying transient
// failures (5xx, time-out, a lost connection). The job's thread only.
class FrameFetcher final {
public:
    FrameFetcher(const SearchSettings& server, std::int32_t readTimeoutMs, int retries,
                 std::chrono::milliseconds retryPause, CancelSignal& cancel);
    ~FrameFetcher();
    FrameFetcher(const FrameFetcher&) = delete;
    FrameFetcher& operator=(const FrameFetcher&) = delete;

    // `next`, when given, is the address to be asked for after this one; it goes out ahead
    // (see HttpClient::GetAhead) until a request asked ahead fails other than by its status,
    // after which this fetcher asks one at a time: a server that loses a second request on a
    // connection costs one time-out, not one per frame.
    Fetched fetch(const std::string& url, ServerResponse& into, const std::string& next = {});
    // Why the last fetch gave no picture.
    const std::string& lastError() const { return m_lastError; }
    // Whether the next fetch asks ahead; false for good once a request asked ahead has failed.
    bool asksAhead() const { return m_askAhead; }

private:
    HttpClient m_client;
    int m_retries;
    std::chrono::milliseconds m_retryPause;
    CancelSignal& m_cancel;
    std::string m_lastError;
    bool m_askAhead = true;
};

// Counts time and throttles progress reports; the job's thread only.
class ProgressMeter final {
public:
    ProgressMeter(const ProgressCallback& callback, std::chrono::milliseconds period);
    void report(std::int64_t frames, std::uint64_t bytes, std::optional<std::int64_t> expected, bool finished);

private:
    const ProgressCallback& m_callback;
    std::chrono::milliseconds m_period;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_last;
};

} // namespace orvane::media
