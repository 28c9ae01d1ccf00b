#pragma once
#include "ProxyTexts.h"
#include "orvane/HttpClient.h"

namespace orvane::demo {

// Settings of the program's requests: 10-second read time-out, no credentials (Basic
// authentication still goes out), and the proxy when its host text is not empty. Throws
// orvane::Error when the proxy port text is no decimal number while a proxy host is given.
RequestSettings DemoRequestSettings(const ProxyTexts::Pair& proxy);

} // namespace orvane::demo
