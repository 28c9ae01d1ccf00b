#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvaneprobe {

// What a scrape's request says that the exporter cannot use; the message is the one line a 400
// answer carries.
class BadRequest final : public std::runtime_error {
public:
    explicit BadRequest(const std::string& message) : std::runtime_error(message) {}
};

// The parameters of a query (after '?'), percent-decoded ('+' is a blank); each may be given
// once. Throws BadRequest. Pure; any thread.
std::map<std::string, std::string> ParseQuery(std::string_view query);

// The time a search may take: Prometheus' X-Prometheus-Scrape-Timeout-Seconds less `margin`
// (half of a time-out shorter than twice the margin), never more than the module's limit, which
// also holds when the header is missing. Throws BadRequest for a value that is not a positive
// number. Pure; any thread.
std::chrono::milliseconds ScrapeTimeLimit(const std::optional<std::string>& header, std::chrono::milliseconds moduleLimit,
                                          std::chrono::milliseconds margin);

} // namespace orvaneprobe
