#pragma once
#include <string>
#include <string_view>

namespace orvane {

// Host and port exactly as typed or passed on a command line; neither is checked here.
struct ServerEndpoint {
    std::string Host;
    std::string Port;
};

// "http://" + host + (":" + port when the port is not empty) + path.
// Throws Error("Host field is empty") for an empty host.
std::string BuildServerUrl(const ServerEndpoint& endpoint, std::string_view path);

// "http://" + host + [":" + port] + "/" + escapedId + tail; the tail is appended unchanged.
// Throws like BuildServerUrl.
std::string BuildObjectUrl(const ServerEndpoint& endpoint, std::string_view escapedId,
                           std::string_view tail);

// A built address as it goes on the wire: a backslash in an identifier, which neither escaping
// touches, becomes "/" (URL parsers read it as a path separator; the HTTP client and the embedded
// browser must both address the same object). Nothing else changes.
std::string WireUrl(std::string url);

} // namespace orvane
