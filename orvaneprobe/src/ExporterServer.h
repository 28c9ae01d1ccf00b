#pragma once
#include <functional>
#include <memory>
#include <string>

namespace orvaneprobe {

class Exporter;

// The exporter's HTTP/1.1 front (Boost.Beast): asynchronous keep-alive connections on the
// thread that calls run(), bounded request headers, idle connections closed, a bounded number
// of connections at once (more are closed at once). A /probe scrape waits for its search
// without holding the thread. The constructor binds (throws std::runtime_error naming the
// address); run() serves until SIGINT or SIGTERM or stop() from any thread.
class ExporterServer final {
public:
    ExporterServer(Exporter& exporter, const std::string& host, const std::string& port);
    ~ExporterServer();
    ExporterServer(const ExporterServer&) = delete;
    ExporterServer& operator=(const ExporterServer&) = delete;

    unsigned short port() const;

    // onReady runs on this thread once the signals are caught, before anything is served.
    void run(const std::function<void()>& onReady = {});
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvaneprobe
