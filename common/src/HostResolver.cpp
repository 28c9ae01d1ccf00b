/*
 * Resolves a host name within a time limit. ResolveBefore returns a literal address at once;
 * otherwise a detached thread runs the blocking lookup and stores its outcome in a shared Lookup,
 * while the caller waits for the finished flag, a cancel or the deadline. The mutex in Lookup
 * guards that hand-over.
 */
#include "HostResolver.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>

#include "orvane/Error.h"

namespace orvane::detail {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

Endpoints SystemResolve(const std::string& host, std::uint16_t port)
{
    asio::io_context ioc;
    tcp::resolver resolver(ioc);
    boost::system::error_code ec;
    // The port is passed as digits, and numeric_service keeps it from being looked up as a service
    // name.
    const auto results = resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
    if (ec)
        throw Error(ec.message());
    Endpoints endpoints;
    for (const auto& entry : results)
        endpoints.push_back(entry.endpoint());
    return endpoints;
}

Endpoints ResolveBefore(const std::string& host, std::uint16_t port, std::chrono::steady_clock::time_point deadline,
                        const ResolveFunction& resolve, const std::atomic<bool>* cancelled)
{
    boost::system::error_code literal;
    const asio::ip::address address = asio::ip::make_address(host, literal);
    if (!literal)
        return {tcp::endpoint(address, port)};

    // Shared with the lookup thread, which may outlive this call.
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Endpoints endpoints;
        std::string error;
    };
    auto lookup = std::make_shared<Lookup>();
    try {
        // The captures are copies, because the caller's strings may be gone while the lookup still
        // runs.
        std::thread([lookup, host, port, resolve] {
            Endpoints endpoints;
            std::string error;
            try {
                endpoints = resolve(host, port);
                if (endpoints.empty())
                    error = "Host not found";
            } catch (const std::exception& e) {
                // An empty error text means success to the waiting side, so an exception without a
                // message gets one here.
                error = *e.what() ? e.what() : "Host not found";
            }
            // Taken only after the lookup has ended; holding it during the lookup would block the
            // caller past its deadline.
            std::lock_guard lock(lookup->mutex);
            lookup->endpoints = std::move(endpoints);
            lookup->error = std::move(error);
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        // Thrown when the system cannot start another thread.
        throw Error(e.what());
    }
    std::unique_lock lock(lookup->mutex);
    // Nobody can wake this wait from outside, so a cancel is looked for in short slices.
    constexpr std::chrono::milliseconds kCancelSlice{20};
    // The flag is tested first, so an answer that is already there wins over a cancel or a passed
    // deadline. The loop also absorbs spurious wake-ups.
    while (!lookup->finished) {
        if (cancelled && cancelled->load())
            throw Error("Cancelled");
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            throw Error("Connect timed out.");
        // With 5 ms left the wait lasts 5 ms, not the full slice.
        lookup->done.wait_until(lock, std::min(deadline, now + kCancelSlice));
    }
    if (!lookup->error.empty())
        throw Error(lookup->error);
    // Moving is fine here: the thread does not touch the endpoints after setting finished.
    return std::move(lookup->endpoints);
}

} // namespace orvane::detail
