#pragma once
#include <cstdint>
#include <string>

#include "orvane/ServerUrl.h"

// Addresses of a source's frames and archive. The moniker is ANSI and escaped by EscapeObjectId.
// Each throws Error("Host field is empty") for an endpoint without a host. Any thread.
namespace orvane {

// http://host:port/<moniker>/video?jpeg
std::string LiveFrameURL(const ServerEndpoint& endpoint, const std::string& moniker);

enum class RangeInterval { Hours, Minutes };

// http://host:port/<moniker>/ranges?begin=B&end=E&interval=3600000 (Hours) or 60000 (Minutes).
std::string RangesURL(const ServerEndpoint& endpoint, const std::string& moniker, std::int64_t begin,
                      std::int64_t end, RangeInterval interval);

// http://host:port/<moniker>/video?jpeg&begin=B&skip= ; a playback appends the number of
// frames already shown to every request.
std::string ArchiveFrameURL(const ServerEndpoint& endpoint, const std::string& moniker, std::int64_t begin);

} // namespace orvane
