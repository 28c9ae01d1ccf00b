/*
 * Turns the texts of a scrape request into values the exporter can use: the query into a map of
 * decoded parameters, the time-out header into a limit for the search. Both functions keep no
 * state and report unusable input by throwing BadRequest.
 */
#include "ProbeRequest.h"

#include <algorithm>
#include <cmath>

namespace orvaneprobe {

namespace {

// Gives 0 to 15 for a hex digit in either case, -1 for other characters.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // The length is tested first, so a '%' near the end is refused rather than read past:
            // "%4" leaves low at -1. "%41" gives 4 * 16 + 1 = 65, an 'A'.
            const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw BadRequest("the query holds a '%' that is not followed by two hex digits");
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The query's parameters; each may be given once.
} // namespace

std::map<std::string, std::string> ParseQuery(std::string_view query)
{
    std::map<std::string, std::string> parameters;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // Without the npos case, amp + 1 would wrap to 0 and the loop would never end.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty())
            continue;
        // The split comes before the decoding, so an encoded '&' or '=' stays part of its name or
        // value. A pair without '=' gets an empty value.
        const auto equals = pair.find('=');
        const std::string name = percentDecode(pair.substr(0, equals));
        const std::string value = equals == std::string_view::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        if (!parameters.emplace(name, value).second)
            throw BadRequest("the parameter " + std::string(name == "target" || name == "module" ? name : "of the query") +
                             " is given more than once");
    }
    return parameters;
}

std::chrono::milliseconds ScrapeTimeLimit(const std::optional<std::string>& header, std::chrono::milliseconds moduleLimit,
                                          std::chrono::milliseconds margin)
{
    if (!header)
        return moduleLimit;
    double seconds = 0;
    std::size_t used = 0;
    try {
        seconds = std::stod(*header, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole header must be consumed, which refuses "10s"; isfinite refuses "inf" and "nan",
    // which stod accepts.
    if (used == 0 || used != header->size() || !std::isfinite(seconds) || seconds <= 0)
        throw BadRequest("X-Prometheus-Scrape-Timeout-Seconds must be a positive number of seconds");
    // The cap keeps the cast to an integer in range. With a margin of 500 ms, "10" gives 9500 ms,
    // and "0.6" gives max(100, 300) = 300 ms.
    const double total = std::min(seconds * 1000.0, 1e9);
    // A short time-out keeps half of itself rather than nothing.
    const double limit = std::max(total - static_cast<double>(margin.count()), total / 2);
    return std::min(moduleLimit, std::chrono::milliseconds(static_cast<std::int64_t>(limit)));
}

} // namespace orvaneprobe
