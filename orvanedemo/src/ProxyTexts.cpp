/*
 * Both methods hold the mutex for their whole body, so the two texts are replaced and copied
 * together.
 */
#include "ProxyTexts.h"

namespace orvane::demo {

void ProxyTexts::set(std::string host, std::string port)
{
    std::lock_guard lock(m_mutex);
    m_pair.Host = std::move(host);
    m_pair.Port = std::move(port);
}

ProxyTexts::Pair ProxyTexts::get() const
{
    std::lock_guard lock(m_mutex);
    return m_pair;
}

} // namespace orvane::demo
