#pragma once
#include <functional>
#include <memory>
#include <string>

namespace orvane::sim {

class RequestHandler;

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::string port = "3107"; // "0": a free port
    bool log = false;           // one line per request on stderr
    int threads = 0;            // 0: one per core, at least two
};

// The HTTP/1.1 front of the simulated server: asynchronous accept and keep-alive sessions on a
// pool of threads, TCP_NODELAY on every accepted socket, bounded request headers and bodies,
// 400 for what does not parse. The constructor binds (throws std::runtime_error when it cannot);
// run() serves until stop(), which any thread or a signal handler thread may call.
class Server final {
public:
    Server(RequestHandler& handler, const ServerOptions& options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::string host() const;
    unsigned short port() const;

    // Serves until stop() or SIGINT/SIGTERM when handleSignals is set. onReady runs on this
    // thread once the signals are caught, before anything is served.
    void run(bool handleSignals, const std::function<void()>& onReady = {});
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvane::sim
