#pragma once
#include <string>
#include <string_view>

#include "SiteProbe.h"

namespace orvaneprobe {

// The three ways orvane-probe prints a search. Pure functions of the report (UTF-8 in, UTF-8
// out); none of them ever sees a password.

// One header line, then one line per source: display name, moniker, state and the time each
// probe took ("-" for a probe the state did not need), in columns.
std::string FormatTable(const SiteReport& site);

// One JSON document: the server, every source with its state and probes (a failed probe with
// its message), and the number of sources in each state.
std::string FormatJson(const SiteReport& site, std::string_view host, std::string_view port);

// What a Prometheus answer says about one search.
struct PrometheusReport {
    const SiteReport* Site = nullptr; // the sources checked; null when the tree could not be read
    bool Success = false;             // the tree was read and every source checked in time
    double Seconds = 0;               // how long the search took
    // Labels every sample carries, already written (`server="h:3107"`); empty for none. The
    // command's text-file mode names its server so; the exporter leaves it to Prometheus.
    std::string CommonLabels;
};

// The Prometheus text format, by Prometheus' naming conventions: orvane_probe_success and
// orvane_probe_duration_seconds, then per source orvane_source_up, orvane_source_state (one of
// five at 1), orvane_source_info, orvane_source_probe_duration_seconds per probe made, and with
// a frame fetch orvane_source_frame_bytes and orvane_source_frame_fetch_seconds. Sources are
// told apart by moniker: a moniker met twice is given once (the first in display-name order),
// as Prometheus refuses a whole answer with a repeated series.
std::string FormatPrometheus(const PrometheusReport& report);

// Prometheus label values, escaped.
std::string LabelEscape(std::string_view text);

} // namespace orvaneprobe
