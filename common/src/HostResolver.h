#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

namespace orvane::detail {

using Endpoints = std::vector<boost::asio::ip::tcp::endpoint>;
// Looks a host name up, blocking; throws Error with the resolver's message.
using ResolveFunction = std::function<Endpoints(const std::string& host, std::uint16_t port)>;

// The system's own lookup (getaddrinfo).
Endpoints SystemResolve(const std::string& host, std::uint16_t port);

// The addresses of host, by the deadline. A literal IPv4 or IPv6 address is taken as it stands.
// A name is looked up on a thread of its own, because the system's lookup cannot be interrupted:
// when the deadline passes first this throws Error("Connect timed out.") and leaves the lookup
// to end on its own, its answer unused. Errors of the lookup are thrown here as Error. A raised
// `cancelled` flag ends the wait the same way within a few milliseconds, with Error("Cancelled").
Endpoints ResolveBefore(const std::string& host, std::uint16_t port, std::chrono::steady_clock::time_point deadline,
                        const ResolveFunction& resolve = SystemResolve,
                        const std::atomic<bool>* cancelled = nullptr);

} // namespace orvane::detail
