#pragma once
#include <mutex>
#include <vector>

namespace orvane {

class HttpClient;

// A switch that ends the requests of one job (a search and its probes) from another thread:
// cancel() ends the request under way of every client it watches, which then throws
// Error("Cancelled"), and every request of a client watched after it. The job's threads share it
// (by shared_ptr); any thread may call any member; nothing throws.
class Cancellation final {
public:
    // Watches one client for the guard's life: the function that makes the client also makes the
    // guard, right after it, so the client outlives it. A null cancellation watches nothing.
    class Watch final {
    public:
        Watch(Cancellation* cancellation, HttpClient& client);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        Cancellation* m_cancellation;
        HttpClient& m_client;
    };

    void cancel() noexcept;
    bool cancelled() const noexcept;

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::vector<HttpClient*> m_clients; // those under watch now
};

} // namespace orvane
