/*
 * Both builders go through objectUrl and differ only in the tail they pass. The chosen id is
 * escaped before it is joined to the endpoint.
 */
#include "ServiceUrls.h"

#include "orvane/Escape.h"
#include "orvane/ServerUrl.h"

namespace orvane::demo {
namespace {

std::string objectUrl(const TOrvaneService& service, bool byMoniker, std::string_view tail)
{
    const std::string& id = byMoniker ? service.Moniker : service.NamePath;
    return BuildObjectUrl(ServerEndpoint{service.Host, service.Port}, EscapeObjectPath(id), tail);
}

} // namespace

std::string BuildConfigUrl(const TOrvaneService& service, bool byMoniker, bool /*extended*/)
{
    return objectUrl(service, byMoniker, "/config");
}

std::string BuildCaptureUrl(const TOrvaneService& service, bool byMoniker, bool extended)
{
    // The leaf test comes first, so the extended flag has no effect on other rows.
    if (!service.IsLeaf)
        return objectUrl(service, byMoniker, "/enum");
    return objectUrl(service, byMoniker, extended ? "/video?info" : "/video?jpeg");
}

} // namespace orvane::demo
