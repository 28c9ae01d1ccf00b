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

// The Prometheus text format: whether the object tree was read, one 0/1 gauge per source and
// state, and one gauge per probe made with its time in seconds. Without a site (the tree could
// not be read) only the first gauge, at 0.
std::string FormatPrometheus(const SiteReport* site, std::string_view host, std::string_view port);

// JSON string contents and Prometheus label values, escaped.
std::string JsonEscape(std::string_view text);
std::string LabelEscape(std::string_view text);

} // namespace orvaneprobe
