/*
 * Accepts connections and carries each through a cycle of read, answer and write, all on the
 * thread inside run(). A request goes to Exporter::begin(), which gives either a finished reply or
 * a pending search; for the latter the session waits for the search or the deadline, whichever
 * comes first, and has Exporter::finish() make the reply. Sessions keep themselves alive through
 * the handlers they leave with the io_context and share one connection counter in Impl. The
 * constructor must have bound the acceptor before port() or run() is of use.
 */
#include "ExporterServer.h"

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "Exporter.h"

namespace orvaneprobe {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// Going over this or the body limit is a parser error, which onRead() answers with 400.
constexpr std::uint32_t kHeaderLimit = 8 * 1024;
constexpr std::uint64_t kBodyLimit = 64 * 1024;
constexpr auto kIdleTimeout = 60s;
constexpr auto kWriteTimeout = 30s;
constexpr int kMaxConnections = 1024;

// One keep-alive connection; its handlers run on the server's one thread. It lives while an
// operation of it is pending: a read, a write, or the wait for a search (the search's
// completion callback and the deadline timer each hold it).
class Session final : public std::enable_shared_from_this<Session> {
public:
    // The counter belongs to Impl; constructor and destructor keep it equal to the number of
    // living sessions, which accept() compares with kMaxConnections.
    Session(tcp::socket&& socket, Exporter& exporter, int& connections)
        : m_stream(std::move(socket)), m_timer(m_stream.get_executor()), m_exporter(exporter),
          m_connections(connections)
    {
        ++m_connections;
    }
    ~Session() { --m_connections; }

    void start() { read(); }

private:
    void read()
    {
        // A parser serves one message only, so each request gets a fresh one. m_buffer is kept, as
        // it may already hold the start of the next request.
        m_parser.emplace();
        m_parser->header_limit(kHeaderLimit);
        m_parser->body_limit(kBodyLimit);
        m_stream.expires_after(kIdleTimeout);
        http::async_read(m_stream, m_buffer, *m_parser, beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t)
    {
        // Tested before the parse errors, because end_of_stream shares their category but only
        // means that the client closed between two requests.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted)
            return close();
        if (ec) {
            // bad_target stands for its whole category here: any HTTP parsing error is answered
            // with 400, while errors of the socket end the connection without a reply.
            if (ec.category() != http::make_error_code(http::error::bad_target).category())
                return close(); // reset or closed
            // After a parse error it is unknown where the next request would begin, so the
            // connection cannot be reused. The method may be unknown too, so the reply is sent
            // with its body.
            m_keepAlive = false;
            m_head = false;
            return send({400, "text/plain; charset=utf-8", "the request cannot be read\n"});
        }
        const auto& request = m_parser->get();
        m_keepAlive = request.keep_alive();
        m_head = request.method() == http::verb::head;
        ExporterRequest wanted;
        wanted.Method = std::string(request.method_string());
        wanted.Target = std::string(request.target());
        if (const auto header = request.find("X-Prometheus-Scrape-Timeout-Seconds"); header != request.end())
            wanted.ScrapeTimeout = std::string(header->value());
        // No stream operation is pending during a search; m_timer bounds the wait instead, and
        // send() sets a limit for the write.
        m_stream.expires_never();
        auto begun = m_exporter.begin(wanted);
        if (auto* reply = std::get_if<ExporterReply>(&begun))
            return send(std::move(*reply));
        m_pending = std::move(std::get<Exporter::Pending>(begun));
        m_answered = false;
        m_timer.expires_at(m_pending->Deadline);
        // The error code is ignored on purpose: expiry and cancellation both lead to answer(),
        // which sorts them out itself.
        m_timer.async_wait([self = shared_from_this()](beast::error_code) { self->answer(); });
        // The search's thread only posts: everything else happens on this connection's thread.
        m_pending->Search->whenFinished([self = shared_from_this()] {
            net::post(self->m_stream.get_executor(), [self] { self->answer(); });
        });
    }

    void answer()
    {
        // Reached from the deadline and from the search. The first to arrive for a scrape sends
        // the reply; m_pending is empty once that is done.
        if (m_answered || !m_pending)
            return;
        m_answered = true;
        // If the search came first, this makes the timer's handler run early, and the check above
        // ends that call.
        m_timer.cancel();
        ExporterReply reply = m_exporter.finish(*m_pending);
        m_pending.reset();
        send(std::move(reply));
    }

    void send(ExporterReply reply)
    {
        m_response = {};
        m_response.result(static_cast<unsigned>(reply.Status));
        m_response.version(11);
        m_response.set(http::field::server, "orvane-probe");
        m_response.set(http::field::content_type, reply.ContentType);
        // The length is taken before the body is moved away. For HEAD the body stays empty but its
        // length is still announced: a page of 120 bytes gives Content-Length 120 and no content.
        m_response.content_length(reply.Body.size());
        if (!m_head)
            m_response.body() = std::move(reply.Body);
        m_response.keep_alive(m_keepAlive);
        m_stream.expires_after(kWriteTimeout);
        // async_write only refers to the response, so it is a member and must stay untouched until
        // onWrite().
        http::async_write(m_stream, m_response, beast::bind_front_handler(&Session::onWrite, shared_from_this()));
    }

    void onWrite(beast::error_code ec, std::size_t)
    {
        if (ec || !m_keepAlive)
            return close();
        // The next request is read only after the reply is out, so a connection has one request at
        // a time and its members can be reused.
        read();
    }

    void close()
    {
        // Errors do not matter here, since the peer may be gone already. With no new operation
        // started, the last handler releases the session.
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.close();
    }

    beast::tcp_stream m_stream;
    net::steady_timer m_timer; // the scrape's deadline
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::empty_body>> m_parser;
    http::response<http::string_body> m_response;
    Exporter& m_exporter;
    int& m_connections;
    std::optional<Exporter::Pending> m_pending;
    bool m_answered = true;
    bool m_keepAlive = false;
    bool m_head = false;
};

} // namespace

struct ExporterServer::Impl {
    Exporter& exporter;
    // Before the context: sessions the context destroys with its handlers still count down.
    int connections = 0; // on the server's thread only
    net::io_context context{1};
    tcp::acceptor acceptor{context};
    net::steady_timer acceptRetry{context};

    explicit Impl(Exporter& e) : exporter(e) {}

    void accept()
    {
        // One accept is pending at a time, and each handler starts the next. Handlers capture a
        // bare this, which holds because the context that owns them is a member of Impl.
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !acceptor.is_open())
                return;
            if (ec) {
                // Out of descriptors or the like: back off instead of spinning.
                acceptRetry.expires_after(50ms);
                // stop() cancels this wait; the error then keeps the accept loop from starting
                // again.
                acceptRetry.async_wait([this](beast::error_code e) {
                    if (!e)
                        accept();
                });
                return;
            }
            // With 1024 sessions alive the next socket gets no session, and the loop goes on so
            // that later clients are served once one ends.
            if (connections < kMaxConnections) {
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<Session>(std::move(socket), exporter, connections)->start();
            }
            accept(); // a connection over the bound is closed as its socket goes
        });
    }
};

ExporterServer::ExporterServer(Exporter& exporter, const std::string& host, const std::string& port)
    : m_impl(std::make_unique<Impl>(exporter))
{
    beast::error_code ec;
    tcp::resolver resolver(m_impl->context);
    // With passive, an empty host resolves to the wildcard address; numeric_service admits port
    // numbers only, no service names. Only the first result is bound.
    const auto results = resolver.resolve(host, port, tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || results.empty())
        throw std::runtime_error("cannot resolve the listening address " + host + ":" + port + ": " + ec.message());
    const tcp::endpoint endpoint = results.begin()->endpoint();
    auto& a = m_impl->acceptor;
    // Each step runs only if the one before succeeded, so ec keeps the first error for the
    // message. Once listen() succeeds the system queues clients, even before run() accepts them.
    a.open(endpoint.protocol(), ec);
    if (!ec)
        a.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        a.bind(endpoint, ec);
    if (!ec)
        a.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + host + ":" + port + ": " + ec.message());
}

ExporterServer::~ExporterServer() = default;

// For a requested port 0 this is the port the system chose.
unsigned short ExporterServer::port() const { return m_impl->acceptor.local_endpoint().port(); }

void ExporterServer::run(const std::function<void()>& onReady)
{
    // Registered before onReady, so a signal sent as soon as the port is printed is already
    // caught. The set is local and must last until context.run() returns.
    net::signal_set signals(m_impl->context, SIGINT, SIGTERM);
    signals.async_wait([this](beast::error_code ec, int) {
        if (!ec)
            stop();
    });
    if (onReady)
        onReady();
    m_impl->accept();
    m_impl->context.run();
}

void ExporterServer::stop()
{
    // Posted, because the acceptor and the timer may be touched only on the thread inside run(),
    // while stop() may be called from another.
    net::post(m_impl->context, [this] {
        beast::error_code ignored;
        m_impl->acceptor.close(ignored);
        m_impl->acceptRetry.cancel();
        // Makes run() return without waiting for open connections; their handlers are destroyed
        // with the context, which releases the sessions.
        m_impl->context.stop();
    });
}

} // namespace orvaneprobe
