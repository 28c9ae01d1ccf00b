/*
 * Runs an HTTP/1.1 listener over a set of single-threaded Asio contexts and carries each
 * connection through a read, handle, write loop. The acceptor lives on the first context and deals
 * new sockets round robin to the contexts; once started, a session's state is touched only by its
 * own context's thread, so it needs no locks. A session parses one request, gets a Reply from the
 * shared RequestHandler, acts out the delays or truncation it asks for, and reads again if the
 * connection is kept. The constructor binds and listens, run() accepts and blocks, stop() halts
 * the contexts.
 */
#include "Server.h"

#include <array>
#include <chrono>
#include <utility>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "RequestHandler.h"

namespace orvane::sim {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

constexpr std::uint32_t kHeaderLimit = 16 * 1024;
// A body above this is answered with 413, while a header block above kHeaderLimit falls under the
// general 400 in onRead().
constexpr std::uint64_t kBodyLimit = 4 * 1024 * 1024;
constexpr auto kIdleTimeout = 120s;
// A large send buffer takes a whole frame in one system call.
constexpr int kSendBuffer = 512 * 1024;

// Compares categories, not values, so it is true for whatever Beast's HTTP parser reports, the two
// size limits included, and false for socket errors. End of stream and a partial message are in
// that category too, which is why onRead() tests for them first.
bool isParseError(const beast::error_code& ec) {
    return ec.category() == http::make_error_code(http::error::bad_target).category();
}

// One keep-alive connection. Its handlers run on its io_context's single thread, one at a time;
// the session lives as long as an operation of it is pending. A watchdog closes it after
// kIdleTimeout without progress (reading or writing); it is re-armed only when it fires, which
// keeps timer system calls off the per-request path.
// Log lines carry the time since the server started, so that a client's retry pattern can be
// read off the log.
const auto kStarted = std::chrono::steady_clock::now();

// The steady clock keeps these times monotonic when the system time is adjusted.
double secondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStarted).count();
}

// Only one request is in flight at a time: the next read starts in onWrite(), after the reply has
// gone out. That is why single m_reply, m_headText and m_timer members are enough.
class Session final : public std::enable_shared_from_this<Session> {
public:
    // Both timers take the socket's executor, so their handlers run on the same thread as the
    // socket's. m_socket must stay declared before them, because members are initialized in
    // declaration order.
    Session(tcp::socket&& socket, RequestHandler& handler, bool log)
        : m_socket(std::move(socket)), m_timer(m_socket.get_executor()), m_watchdog(m_socket.get_executor()),
          m_handler(handler), m_log(log) {}

    void start() {
        // The accept handler runs on the first context's thread, while the socket may belong to
        // another one. Dispatching moves the first steps to the socket's own thread;
        // shared_from_this() needs the session to be owned by a shared_ptr already.
        net::dispatch(m_socket.get_executor(), [self = shared_from_this()] {
            self->touch();
            self->armWatchdog(kIdleTimeout);
            self->read();
        });
    }

private:
    void touch() { m_lastActivity = std::chrono::steady_clock::now(); }

    // Activity only updates m_lastActivity, and the timer catches up when it fires. With the last
    // activity at 50 s and the timer firing at 120 s, idle is 70 s, so it is armed for another 50
    // s and fires at 170 s, exactly 120 s after that activity.
    void armWatchdog(std::chrono::steady_clock::duration after) {
        m_watchdog.expires_after(after);
        m_watchdog.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->m_closed)
                return;
            const auto idle = std::chrono::steady_clock::now() - self->m_lastActivity;
            if (idle >= kIdleTimeout && !self->m_faultWait)
                return self->close();
            // A fault wait may outlast the timeout. The remaining time would then be zero or
            // negative and the timer would fire over and over, so a full interval is used instead.
            if (idle >= kIdleTimeout)
                return self->armWatchdog(kIdleTimeout);
            self->armWatchdog(kIdleTimeout - idle);
        });
    }

    void read() {
        // A Beast parser handles a single message, so each request gets a new one. m_buffer is
        // kept, since it may already hold the first bytes of the next request.
        m_parser.emplace();
        m_parser->header_limit(kHeaderLimit);
        m_parser->body_limit(kBodyLimit);
        http::async_read(m_socket, m_buffer, *m_parser, beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t) {
        touch();
        // The client closed between requests or in the middle of one; there is nobody to answer.
        if (ec == http::error::end_of_stream || ec == http::error::partial_message)
            return close();
        if (ec && isParseError(ec)) {
            m_reply = Reply{};
            m_reply.status = ec == http::error::body_limit ? 413 : 400;
            m_reply.contentType = "text/plain; charset=utf-8";
            m_reply.body = std::make_shared<const std::string>(ec.message() + "\n");
            // After a parse error the start of the next request in the stream is unknown, so the
            // connection cannot be reused. m_head is cleared as well, as it still describes the
            // previous request.
            m_keepAlive = false;
            m_head = false;
            if (m_log)
                std::fprintf(stderr, "orvane-sim: bad request: %s\n", ec.message().c_str());
            return send();
        }
        if (ec)
            return close(); // reset, shutdown, closed by the watchdog

        auto& req = m_parser->get();
        Request request;
        request.method = std::string(req.method_string());
        request.target = std::string(req.target());
        request.authorization = std::string(req[http::field::authorization]);
        // The body is moved out of the parser, which read() replaces before it is used again.
        request.body = std::move(req.body());
        m_keepAlive = req.keep_alive();
        m_head = req.method() == http::verb::head;
        // Runs synchronously on this context's thread, so a slow reply delays the other sessions
        // of the same context. Sessions on other contexts may be inside the same handler at the
        // same moment.
        m_reply = m_handler.handle(request);
        if (m_log)
            std::fprintf(stderr, "orvane-sim: %.3f %s %s -> %d (%zu bytes)\n", secondsSinceStart(),
                         request.method.c_str(), request.target.c_str(), m_reply.status,
                         m_reply.body ? m_reply.body->size() : 0);
        if (m_reply.latencyMs > 0) {
            m_timer.expires_after(std::chrono::milliseconds(m_reply.latencyMs));
            m_faultWait = true;
            // The error code is ignored because close() also cancels this timer; send() then sees
            // m_closed and does nothing.
            return m_timer.async_wait([self = shared_from_this()](beast::error_code) {
                self->m_faultWait = false;
                self->touch();
                self->send();
            });
        }
        send();
    }

    // Builds the head in m_headText and starts the write. Both the head and the body are passed to
    // Asio as plain pointers, so m_headText and m_reply must not change until onWrite() runs.
    void send() {
        if (m_closed)
            return;
        const std::size_t bodySize = m_reply.body ? m_reply.body->size() : 0;
        m_headText.clear();
        m_headText += "HTTP/1.1 ";
        m_headText += std::to_string(m_reply.status);
        m_headText += ' ';
        m_headText += reasonPhrase(m_reply.status);
        m_headText += "\r\nServer: orvane-sim\r\n";
        if (!m_reply.contentType.empty()) {
            m_headText += "Content-Type: ";
            m_headText += m_reply.contentType;
            m_headText += "\r\n";
        }
        // Announces the full body size even when fewer bytes follow: a HEAD reply sends none, and
        // a dropped reply stops halfway.
        m_headText += "Content-Length: ";
        m_headText += std::to_string(bodySize);
        m_headText += "\r\n";
        for (const auto& [name, value] : m_reply.headers)
            m_headText += name + ": " + value + "\r\n";
        // Must come before the Connection line is written. It also makes onWrite() close the
        // socket after the partial body.
        if (m_reply.drop)
            m_keepAlive = false;
        m_headText += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";

        std::size_t bodyPart = m_head ? 0 : bodySize;
        // Integer division: a body of 1001 bytes is announced as 1001 and cut after 500, so the
        // client sees the connection end early.
        if (m_reply.drop)
            bodyPart = bodySize / 2;
        if (m_reply.trickleMs > 0 || m_reply.stallMs > 0) {
            // The head alone first; the body follows late (stall) or a byte at a time (trickle).
            return net::async_write(m_socket, net::buffer(m_headText),
                                    [self = shared_from_this(), bodyPart](beast::error_code ec, std::size_t) {
                                        self->touch();
                                        if (ec)
                                            return self->close();
                                        // Trickle takes precedence when both faults are set; the
                                        // stall time is then not used.
                                        if (self->m_reply.trickleMs > 0)
                                            return self->trickle(0, bodyPart);
                                        self->m_timer.expires_after(std::chrono::milliseconds(self->m_reply.stallMs));
                                        // Marks the wait as deliberate, so the watchdog does not
                                        // take a long stall for an idle connection.
                                        self->m_faultWait = true;
                                        self->m_timer.async_wait([self, bodyPart](beast::error_code) {
                                            self->m_faultWait = false;
                                            self->touch();
                                            self->writeBody(bodyPart);
                                        });
                                    });
        }
        // Head and body go out as one gathered write, without copying the body into the head's
        // string. A missing body becomes an empty buffer, as bodyPart is then 0.
        const std::array<net::const_buffer, 2> buffers{
            net::buffer(m_headText), net::buffer(m_reply.body ? m_reply.body->data() : nullptr, bodyPart)};
        net::async_write(m_socket, buffers, beast::bind_front_handler(&Session::onWrite, shared_from_this()));
    }

    // One byte of the body, then a wait, until `end`: a server that answers but never finishes.
    void trickle(std::size_t sent, std::size_t end) {
        if (m_closed)
            return;
        // Finishes through onWrite() as a normal write would, so keep-alive and closing follow the
        // same path. An empty body or a HEAD request gets here on the first call, before
        // m_reply.body is dereferenced.
        if (sent >= end)
            return onWrite({}, 0);
        m_faultWait = true;
        m_timer.expires_after(std::chrono::milliseconds(m_reply.trickleMs));
        // The wait comes before each byte: with trickleMs at 200 and a 3-byte body, the bytes
        // leave at about 200, 400 and 600 ms after the head.
        m_timer.async_wait([self = shared_from_this(), sent, end](beast::error_code ec) {
            self->m_faultWait = false;
            if (ec || self->m_closed)
                return;
            net::async_write(self->m_socket, net::buffer(self->m_reply.body->data() + sent, 1),
                             [self, sent, end](beast::error_code wec, std::size_t) {
                                 self->touch();
                                 if (wec)
                                     return self->close();
                                 self->trickle(sent + 1, end);
                             });
        });
    }

    // Second half of a stalled reply. The session may have been closed during the wait, hence the
    // check.
    void writeBody(std::size_t bodyPart) {
        if (m_closed)
            return;
        net::async_write(m_socket, net::buffer(m_reply.body ? m_reply.body->data() : nullptr, bodyPart),
                         beast::bind_front_handler(&Session::onWrite, shared_from_this()));
    }

    void onWrite(beast::error_code ec, std::size_t) {
        touch();
        if (ec || !m_keepAlive)
            return close();
        // Releases the shared body now, so that a connection waiting for its next request does not
        // keep it in memory.
        m_reply = Reply{};
        read();
    }

    // May be called repeatedly: closing the socket makes pending operations complete with an
    // error, and their handlers call close() again. Shutdown errors are ignored because the peer
    // may already be gone.
    void close() {
        if (m_closed)
            return;
        m_closed = true;
        beast::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
        m_timer.cancel();
        // The pending watchdog handler owns a reference to the session; without the cancel a
        // closed session would stay in memory until the timer ran out, up to 120 s later.
        m_watchdog.cancel();
    }

    tcp::socket m_socket;
    net::steady_timer m_timer;    // latency and stall faults
    net::steady_timer m_watchdog; // idle connections
    std::chrono::steady_clock::time_point m_lastActivity;
    bool m_closed = false;
    bool m_faultWait = false; // a latency or stall fault is waiting: not idle
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    // Held by reference and shared by the sessions of all threads; it must outlive them.
    RequestHandler& m_handler;
    bool m_log;
    Reply m_reply;
    std::string m_headText;
    bool m_keepAlive = false;
    bool m_head = false;
};

} // namespace

// One io_context per thread: a connection lives on one thread for its whole life, so its
// handlers never hop between threads (no strand, no cross-thread wake-up per request).
struct Server::Impl {
    RequestHandler& handler;
    ServerOptions options;
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<net::steady_timer> acceptRetry;
    std::size_t next = 0;

    // With no thread count given, the core count is held between 2 and 8: 1 core gives 2, 16 give
    // 8, and an unknown count, reported as 0, gives 2. An explicit count is capped at 64. The
    // concurrency hint of 1 tells Asio that a single thread runs each context.
    Impl(RequestHandler& h, const ServerOptions& o) : handler(h), options(o) {
        int threads = options.threads;
        if (threads <= 0)
            threads = static_cast<int>(std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
        threads = std::min(threads, 64);
        for (int i = 0; i < threads; ++i)
            contexts.push_back(std::make_unique<net::io_context>(1));
        acceptor = std::make_unique<tcp::acceptor>(*contexts[0]);
        acceptRetry = std::make_unique<net::steady_timer>(*contexts[0]);
    }

    ~Impl() {
        // Sessions hold sockets of every context: close the acceptor side first, then let each
        // context destroy its own pending handlers.
        acceptRetry.reset();
        acceptor.reset();
        contexts.clear();
    }

    // Keeps one accept pending and starts the next from its handler. The new socket is created on
    // the chosen context, but the handler itself runs on the first one, so next needs no
    // synchronization. With 4 contexts, accepts go to 0, 1, 2, 3, 0 and so on.
    void accept() {
        net::io_context& target = *contexts[next++ % contexts.size()];
        acceptor->async_accept(target, [this](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !acceptor->is_open())
                return;
            if (ec) {
                // Out of descriptors or the like: back off instead of spinning.
                acceptRetry->expires_after(50ms);
                acceptRetry->async_wait([this](beast::error_code e) {
                    if (!e)
                        accept();
                });
                return;
            }
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            socket.set_option(net::socket_base::send_buffer_size(kSendBuffer), ignored);
            std::make_shared<Session>(std::move(socket), handler, options.log)->start();
            accept();
        });
    }
};

// Binds to the first address the resolver returns and tries no other. Each step runs only if the
// previous one succeeded, so ec still holds the first failure when it is reported. Clients can
// connect once listen() succeeds, but they wait in the system's queue until run() accepts them.
Server::Server(RequestHandler& handler, const ServerOptions& options)
    : m_impl(std::make_unique<Impl>(handler, options)) {
    beast::error_code ec;
    tcp::resolver resolver(*m_impl->contexts[0]);
    const auto results = resolver.resolve(options.host, options.port, tcp::resolver::passive, ec);
    if (ec || results.empty())
        throw std::runtime_error("cannot resolve '" + options.host + ":" + options.port + "': " + ec.message());
    const tcp::endpoint endpoint = results.begin()->endpoint();
    auto& a = *m_impl->acceptor;
    a.open(endpoint.protocol(), ec);
    if (!ec)
        a.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        a.bind(endpoint, ec);
    if (!ec)
        a.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + options.host + ":" + options.port + ": " + ec.message());
}

Server::~Server() = default;

std::string Server::host() const { return m_impl->acceptor->local_endpoint().address().to_string(); }
// Asks the socket rather than the options, so port "0" yields the port the system picked. Once
// stop() has closed the acceptor, this call throws.
unsigned short Server::port() const { return m_impl->acceptor->local_endpoint().port(); }

void Server::run(bool handleSignals, const std::function<void()>& onReady) {
    net::io_context& main = *m_impl->contexts[0];
    net::signal_set signals(main);
    if (handleSignals) {
        signals.add(SIGINT);
        signals.add(SIGTERM);
        signals.async_wait([this](beast::error_code ec, int) {
            if (!ec)
                stop();
        });
    }
    if (onReady)
        onReady();
    // No thread runs this context yet, so the call is only queued and accepting starts inside
    // main.run().
    net::dispatch(main, [this] { m_impl->accept(); });
    std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
    // Without a work guard, a context that has no connection yet would return from run() at once,
    // and its thread would be gone when a socket was assigned to it.
    for (auto& c : m_impl->contexts)
        work.push_back(net::make_work_guard(*c));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread serves the first context itself.
    for (std::size_t i = 1; i < m_impl->contexts.size(); ++i)
        pool.emplace_back([c = m_impl->contexts[i].get()] { c->run(); });
    main.run();
    // The pool threads return only when their contexts stop, so this has to precede the joins.
    // Nothing restarts the contexts, so a Server cannot serve a second time.
    for (auto& c : m_impl->contexts)
        c->stop();
    for (auto& t : pool)
        t.join();
}

void Server::stop() {
    // Posting keeps the acceptor and retry timer on their own thread. A stop() issued before run()
    // stays queued and takes effect when the loop starts. Open sessions are not closed one by one;
    // their pending handlers are destroyed together with the contexts.
    net::post(*m_impl->contexts[0], [this] {
        beast::error_code ignored;
        m_impl->acceptor->close(ignored);
        m_impl->acceptRetry->cancel();
        for (auto& c : m_impl->contexts)
            c->stop();
    });
}

} // namespace orvane::sim
