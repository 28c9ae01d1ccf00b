/*
 * Builds the addresses for a source's live frame, archive ranges and archive frames. The public
 * functions make only the tail, and objectUrl joins it to the endpoint and the moniker.
 */
#include "ArchiveUrls.h"

#include "orvane/Escape.h"
#include "orvane/ServerUrl.h"

namespace orvanevideo {

namespace {
std::string objectUrl(const TTandrilSource& source, const std::string& tail)
{
    // Only the moniker is escaped here; the tail is handed over as it is.
    return orvane::BuildObjectUrl(orvane::ServerEndpoint{source.Host, source.Port},
                                  orvane::EscapeObjectId(source.Moniker), tail);
}
} // namespace

std::string LiveFrameURL(const TTandrilSource& source)
{
    return objectUrl(source, "/video?jpeg");
}

std::string RangesURL(const TTandrilSource& source, std::int64_t begin, std::int64_t end,
                      RangeInterval interval)
{
    // Hours asks for steps of 3600000 ms; any other interval gives one minute.
    const char* intervalMs = interval == RangeInterval::Hours ? "3600000" : "60000";
    return objectUrl(source, "/ranges?begin=" + std::to_string(begin) + "&end=" +
                                 std::to_string(end) + "&interval=" + intervalMs);
}

std::string ArchiveFrameURL(const TTandrilSource& source, std::int64_t begin)
{
    return objectUrl(source, "/video?jpeg&begin=" + std::to_string(begin) + "&skip=");
}

} // namespace orvanevideo
