#pragma once
#include <mutex>
#include <string>

namespace orvane::demo {

// The proxy host and port texts as one pair: the UI thread stores both whenever either edit
// changes, the capture worker takes a copy before each request, so it never sees the host of one
// edit state with the port of another. Any thread.
class ProxyTexts final {
public:
    struct Pair {
        std::string Host;
        std::string Port;
    };

    void set(std::string host, std::string port);
    Pair get() const;

private:
    mutable std::mutex m_mutex;
    Pair m_pair;
};

} // namespace orvane::demo
