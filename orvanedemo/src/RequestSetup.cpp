/*
 * Builds fresh settings on each call. The port text is converted only beside a host, so without
 * one its content does not matter.
 */
#include "RequestSetup.h"

#include "orvane/Numbers.h"

namespace orvane::demo {

RequestSettings DemoRequestSettings(const ProxyTexts::Pair& proxy)
{
    RequestSettings settings;
    if (!proxy.Host.empty()) {
        settings.ProxyHost = proxy.Host;
        settings.ProxyPort = StrToInt(proxy.Port);
    }
    settings.ReadTimeoutMs = 10000;
    return settings;
}

} // namespace orvane::demo
