#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace orvaneprobe {

// How a /probe scrape ended.
enum class ScrapeOutcome { Success, Failure, CutShort, BadRequest, Forbidden, Overloaded };
constexpr std::size_t kScrapeOutcomes = 6;

// The exporter's own numbers for /metrics: scrapes by outcome, their durations, the searches
// in flight and waiting. Any thread.
class ExporterMetrics final {
public:
    void count(ScrapeOutcome outcome, double seconds);

    // The Prometheus text of the counters and of the pool's present state.
    std::string format(int searchesRunning, int searchesQueued, std::uint64_t searchesStarted) const;

private:
    static constexpr std::array<double, 10> kBuckets = {0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30, 60};

    mutable std::mutex m_mutex;
    std::array<std::uint64_t, kScrapeOutcomes> m_scrapes{};
    std::array<std::uint64_t, kBuckets.size()> m_bucketCounts{};
    std::uint64_t m_durationCount = 0;
    double m_durationSum = 0;
};

} // namespace orvaneprobe
