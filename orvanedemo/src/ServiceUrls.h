#pragma once
#include <string>

#include "OrvaneService.h"

namespace orvane::demo {

// Address of the object's configuration page. The extended flag is accepted and not used.
// Throws orvane::Error for an empty host.
std::string BuildConfigUrl(const TOrvaneService& service, bool byMoniker, bool extended);

// Address the capture window polls: "/enum" for service and child rows, "/video?info" or
// "/video?jpeg" for leaf rows by the extended flag. Throws orvane::Error for an empty host.
std::string BuildCaptureUrl(const TOrvaneService& service, bool byMoniker, bool extended);

} // namespace orvane::demo
