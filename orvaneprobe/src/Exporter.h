#pragma once
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "ExporterMetrics.h"
#include "ModuleConfig.h"
#include "SearchPool.h"

namespace orvaneprobe {

// One HTTP request as the exporter needs it, whatever server carried it.
struct ExporterRequest {
    std::string Method;
    std::string Target; // path and query, as on the request line
    std::optional<std::string> ScrapeTimeout; // X-Prometheus-Scrape-Timeout-Seconds
};

struct ExporterReply {
    int Status = 200;
    std::string ContentType = "text/plain; charset=utf-8";
    std::string Body;
};

// The multi-target exporter without its HTTP front: /probe?target=HOST:PORT&module=NAME (one
// search of that server through the pool, as Prometheus text), /metrics (its own numbers) and
// / (a page linking both and naming the modules). 400 with a one-line reason for a bad request,
// 403 for a target the module's login may not be sent to, 404 for another path, 405 for a
// method other than GET or HEAD, 503 when the pool's queue is full. Any thread may call any
// member. Never puts a password into an answer or a log line.
class Exporter final {
public:
    using Clock = std::chrono::steady_clock;

    // A probe scrape that waits for its search: finish() it once the search has ended or the
    // deadline has come, whichever is first.
    struct Pending {
        std::shared_ptr<SharedSearch> Search;
        Clock::time_point Start;
        Clock::time_point Deadline;
        std::string What; // "HOST:PORT module NAME", for the log
    };

    // `log` gets one line per scrape that did not succeed (null: none).
    Exporter(ExporterConfig config, int maxSearches, int maxQueued, std::FILE* log = nullptr);
    ~Exporter();
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    std::variant<ExporterReply, Pending> begin(const ExporterRequest& request);
    ExporterReply finish(const Pending& pending);

    // begin, a blocking wait and finish, for callers that may block.
    ExporterReply handle(const ExporterRequest& request);

    // Stops every search; scrapes after it get 503. Idempotent.
    void shutdown();

    // The margin kept below Prometheus' scrape time-out, for the answer to travel back.
    static constexpr std::chrono::milliseconds kMargin{500};

private:
    ExporterReply refuse(ScrapeOutcome outcome, int status, const std::string& reason, Clock::time_point start);
    ExporterReply indexPage() const;

    ExporterConfig m_config;
    ExporterMetrics m_metrics;
    SearchPool m_pool;
    std::FILE* m_log;
    std::mutex m_logMutex;
};

} // namespace orvaneprobe
