#include "orvane/Cancellation.h"

#include <algorithm>

#include "orvane/HttpClient.h"

namespace orvane {

Cancellation::Watch::Watch(Cancellation* cancellation, HttpClient& client)
    : m_cancellation(cancellation), m_client(client)
{
    if (!m_cancellation)
        return;
    const std::lock_guard lock(m_cancellation->m_mutex);
    // Cancelled before the client's first request: that request ends at its start.
    if (m_cancellation->m_cancelled)
        m_client.Cancel();
    m_cancellation->m_clients.push_back(&m_client);
}

Cancellation::Watch::~Watch()
{
    if (!m_cancellation)
        return;
    const std::lock_guard lock(m_cancellation->m_mutex);
    auto& clients = m_cancellation->m_clients;
    clients.erase(std::find(clients.begin(), clients.end(), &m_client));
}

void Cancellation::cancel() noexcept
{
    // Under the lock: no watched client can go away while it is being cancelled.
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    for (HttpClient* client : m_clients)
        client->Cancel();
}

bool Cancellation::cancelled() const noexcept
{
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

} // namespace orvane
