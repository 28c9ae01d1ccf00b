#include "orvane/ServerUrl.h"

#include "orvane/Error.h"

namespace orvane {
namespace {

std::string urlBase(const ServerEndpoint& endpoint) {
    if (endpoint.Host.empty())
        throw Error("Host field is empty");
    std::string url = "http://" + endpoint.Host;
    if (!endpoint.Port.empty())
        url += ":" + endpoint.Port;
    return url;
}

} // namespace

// Adds no slash of its own; path has to start with one.
std::string BuildServerUrl(const ServerEndpoint& endpoint, std::string_view path) {
    std::string url = urlBase(endpoint);
    url += path;
    return url;
}

std::string BuildObjectUrl(const ServerEndpoint& endpoint, std::string_view escapedId,
                           std::string_view tail) {
    std::string url = urlBase(endpoint);
    url += '/';
    url += escapedId;
    url += tail;
    return url;
}

std::string WireUrl(std::string url) {
    for (char& c : url) {
        if (c == '\\')
            c = '/';
    }
    return url;
}

} // namespace orvane
