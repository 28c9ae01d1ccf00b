/*
 * Builds the request URLs for a live frame, a list of ranges and an archive frame; they differ in
 * the tail that objectUrl puts behind the escaped moniker.
 */
#include "orvane/ArchiveUrls.h"

#include "orvane/Escape.h"

namespace orvane {

namespace {
std::string objectUrl(const ServerEndpoint& endpoint, const std::string& moniker, const std::string& tail)
{
    // A slash inside the moniker becomes %2F here, while the tail goes in unescaped.
    return BuildObjectUrl(endpoint, EscapeObjectId(moniker), tail);
}
} // namespace

std::string LiveFrameURL(const ServerEndpoint& endpoint, const std::string& moniker)
{
    return objectUrl(endpoint, moniker, "/video?jpeg");
}

std::string RangesURL(const ServerEndpoint& endpoint, const std::string& moniker, std::int64_t begin,
                      std::int64_t end, RangeInterval interval)
{
    // In milliseconds; a value other than Hours gets one minute.
    const char* intervalMs = interval == RangeInterval::Hours ? "3600000" : "60000";
    return objectUrl(endpoint, moniker,
                     "/ranges?begin=" + std::to_string(begin) + "&end=" + std::to_string(end) +
                         "&interval=" + intervalMs);
}

std::string ArchiveFrameURL(const ServerEndpoint& endpoint, const std::string& moniker, std::int64_t begin)
{
    return objectUrl(endpoint, moniker, "/video?jpeg&begin=" + std::to_string(begin) + "&skip=");
}

} // namespace orvane
