/*
 * Counts finished scrapes and turns the counts into the Prometheus text. count() adds one scrape
 * to its outcome, to the histogram buckets and to the running sum; format() reads the same members
 * back. Both hold m_mutex until they return, so the text shows a scrape entirely or not at all.
 * The search figures are not kept here: the caller of format() passes them in.
 */
#include "ExporterMetrics.h"

#include <cstdio>

namespace orvaneprobe {

namespace {

// Indexed by the numeric value of ScrapeOutcome, so the names must stand in the enumerators'
// order; a new outcome needs a name here and a larger kScrapeOutcomes.
constexpr std::array<const char*, kScrapeOutcomes> kOutcomeNames = {"success", "failure", "cut_short",
                                                                    "bad_request", "forbidden", "overloaded"};

// %.6g drops trailing zeros, so the bucket bounds come out as 0.05, 2.5 and 60.
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

void ExporterMetrics::count(ScrapeOutcome outcome, double seconds)
{
    const std::lock_guard lock(m_mutex);
    ++m_scrapes[static_cast<std::size_t>(outcome)];
    ++m_durationCount;
    m_durationSum += seconds;
    // Buckets are cumulative, as Prometheus expects: 0.3 s adds one to each bucket from 0.5 to 60,
    // while 90 s adds to none and shows only in m_durationCount and the sum.
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i])
            ++m_bucketCounts[i];
    }
}

std::string ExporterMetrics::format(int searchesRunning, int searchesQueued, std::uint64_t searchesStarted) const
{
    const std::lock_guard lock(m_mutex);
    std::string out = "# HELP orvane_exporter_scrapes_total Scrapes of /probe by how they ended.\n"
                      "# TYPE orvane_exporter_scrapes_total counter\n";
    for (std::size_t i = 0; i < kScrapeOutcomes; ++i)
        out += std::string("orvane_exporter_scrapes_total{outcome=\"") + kOutcomeNames[i] + "\"} " +
               std::to_string(m_scrapes[i]) + "\n";
    out += "# HELP orvane_exporter_scrape_duration_seconds How long answering a scrape of /probe took.\n"
           "# TYPE orvane_exporter_scrape_duration_seconds histogram\n";
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        out += "orvane_exporter_scrape_duration_seconds_bucket{le=\"" + number(kBuckets[i]) + "\"} " +
               std::to_string(m_bucketCounts[i]) + "\n";
    // The +Inf bucket holds every scrape, so it is the total count and needs no entry in kBuckets.
    out += "orvane_exporter_scrape_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(m_durationCount) + "\n";
    out += "orvane_exporter_scrape_duration_seconds_sum " + number(m_durationSum) + "\n";
    out += "orvane_exporter_scrape_duration_seconds_count " + std::to_string(m_durationCount) + "\n";
    out += "# HELP orvane_exporter_searches_in_flight Searches running now.\n"
           "# TYPE orvane_exporter_searches_in_flight gauge\n"
           "orvane_exporter_searches_in_flight " + std::to_string(searchesRunning) + "\n";
    out += "# HELP orvane_exporter_searches_queued Searches waiting for their turn.\n"
           "# TYPE orvane_exporter_searches_queued gauge\n"
           "orvane_exporter_searches_queued " + std::to_string(searchesQueued) + "\n";
    out += "# HELP orvane_exporter_searches_total Searches begun; scrapes of the same target at once share one.\n"
           "# TYPE orvane_exporter_searches_total counter\n"
           "orvane_exporter_searches_total " + std::to_string(searchesStarted) + "\n";
    return out;
}

} // namespace orvaneprobe
