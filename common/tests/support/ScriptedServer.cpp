/*
 * Plays HTTP peers on the loopback address for client tests. ScriptedServer accepts on one thread
 * and serves each connection on another, giving the next queued reply to each request it reads;
 * the queue is shared by the connections, so a reply must be enqueued before its request arrives.
 * A request that finds the queue empty ends its connection. State::mutex guards the queue, the
 * recorded requests, the connection list and the threads. SilentListener only occupies a port and
 * accepts nothing.
 */
#include "ScriptedServer.h"

#include <atomic>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace orvane::testing {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The length header is added here from the body's size, so callers pass neither it nor line ends.
std::string httpAnswer(const std::string& statusLine, const std::string& body,
                       const std::vector<std::string>& headers) {
    std::string out = statusLine + "\r\n";
    for (const auto& h : headers)
        out += h + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return out;
}

// A connection's socket; closing it (a scripted reset) and the shutdown that ends the server
// come from different threads, so both go under the lock.
struct Connection {
    explicit Connection(asio::io_context& ioc) : socket(ioc) {}
    tcp::socket socket;
    std::mutex closeMutex;
};

struct ScriptedServer::State {
    // Declared first so that it is destroyed last, after the acceptor and the sockets that refer
    // to it. It is never run, because the server uses blocking calls.
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::uint16_t port = 0;
    // Atomic because the connection threads read it without taking the mutex.
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::deque<Reply> replies;
    std::vector<std::string> requests;
    std::vector<std::shared_ptr<Connection>> sockets;
    std::vector<std::thread> threads;
    std::thread acceptThread;
    int connections = 0;

    // Reads one request: the head up to the empty line and a Content-Length body.
    bool readRequest(tcp::socket& socket, std::string& buffer, std::string& request) {
        boost::system::error_code ec;
        std::size_t headEnd;
        // A read may end inside the head or run past it, so bytes collect in the buffer, which the
        // caller keeps between requests.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            char chunk[4096];
            const std::size_t n = socket.read_some(asio::buffer(chunk), ec);
            if (ec)
                return false;
            buffer.append(chunk, n);
        }
        // Counts the four characters of the empty line as part of the head.
        headEnd += 4;
        std::size_t length = 0;
        const std::string head = buffer.substr(0, headEnd);
        // The searched text is 16 characters long, so the number starts at pos + 16, and stoul
        // stops at the line's end. Without this header the length stays 0.
        const auto pos = head.find("Content-Length: ");
        if (pos != std::string::npos)
            length = std::stoul(head.substr(pos + 16));
        while (buffer.size() < headEnd + length) {
            char chunk[4096];
            const std::size_t n = socket.read_some(asio::buffer(chunk), ec);
            if (ec)
                return false;
            buffer.append(chunk, n);
        }
        request = buffer.substr(0, headEnd + length);
        // What remains is the beginning of the next request on this connection.
        buffer.erase(0, headEnd + length);
        return true;
    }

    void serve(const std::shared_ptr<Connection>& connection) {
        tcp::socket* const socket = &connection->socket;
        std::string buffer;
        boost::system::error_code ec;
        for (;;) {
            std::string request;
            if (!readRequest(*socket, buffer, request))
                break;
            Reply reply;
            {
                // The request is recorded before the queue is looked at, so an unanswered one
                // still shows in requests(). The lock ends before the reply is played, so a slow
                // reply does not hold up other connections.
                std::lock_guard lock(mutex);
                requests.push_back(request);
                if (replies.empty())
                    break;
                reply = std::move(replies.front());
                replies.pop_front();
            }
            // Stays true after Send and Drip, which lets the client send its next request over the
            // same connection.
            bool open = true;
            for (const Action& action : reply) {
                switch (action.kind) {
                case Action::Kind::Send:
                    asio::write(*socket, asio::buffer(action.bytes), ec);
                    break;
                case Action::Kind::Drip:
                    // With 10 bytes and pieces of 4 the offsets are 0, 4 and 8, and substr
                    // shortens the last piece to 2 bytes. The piece size must be above zero, or
                    // the offset would not move. Testing stopping here saves the destructor from
                    // waiting for the whole drip.
                    for (std::size_t i = 0; i < action.bytes.size() && !ec && !stopping;
                         i += action.pieceSize) {
                        asio::write(*socket, asio::buffer(action.bytes.substr(i, action.pieceSize)), ec);
                        std::this_thread::sleep_for(action.pause);
                    }
                    break;
                case Action::Kind::Stall: {
                    // Hold on until the client closes or the server stops.
                    char sink[4096];
                    while (!ec)
                        socket->read_some(asio::buffer(sink), ec);
                    open = false;
                    break;
                }
                case Action::Kind::Close:
                    // Closes only the sending side: the client sees the end of the stream.
                    socket->shutdown(tcp::socket::shutdown_send, ec);
                    open = false;
                    break;
                case Action::Kind::Reset: {
                    const std::lock_guard lock(connection->closeMutex);
                    // Lingering with a timeout of zero makes close abort the connection with a
                    // reset instead of ending it in the usual way.
                    socket->set_option(asio::socket_base::linger(true, 0), ec);
                    socket->close(ec);
                }
                    open = false;
                    break;
                }
                if (!open)
                    break;
            }
            if (!open || ec)
                break;
        }
        // Skipped after a scripted reset, which has already closed the socket.
        if (socket->is_open()) {
            // Let the client see the end of the stream before the descriptor goes.
            socket->shutdown(tcp::socket::shutdown_send, ec);
            char sink[256];
            // Drops whatever still arrives until the client closes or the destructor's shutdown
            // ends the read.
            while (!ec && !stopping)
                socket->read_some(asio::buffer(sink), ec);
        }
    }

    void acceptLoop() {
        for (;;) {
            auto connection = std::make_shared<Connection>(ioc);
            boost::system::error_code ec;
            acceptor.accept(connection->socket, ec);
            // The destructor's own connection ends up here, so it is neither counted nor served.
            if (stopping || ec)
                return;
            std::lock_guard lock(mutex);
            ++connections;
            sockets.push_back(connection);
            // The thread holds its own share of the connection, so the socket outlives its serve
            // call.
            threads.emplace_back([this, connection] { serve(connection); });
        }
    }
};

ScriptedServer::ScriptedServer() : m_state(std::make_shared<State>()) {
    State& s = *m_state;
    // Port 0 lets the system pick a free port; the real number is read back after the bind.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    s.acceptor.open(endpoint.protocol());
    s.acceptor.bind(endpoint);
    s.acceptor.listen();
    s.port = s.acceptor.local_endpoint().port();
    s.acceptThread = std::thread([&s] { s.acceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
    State& s = *m_state;
    // Must be set before the wake-up connection, or the accept loop would serve it and block
    // again.
    s.stopping = true;
    {
        // Wake the accept with a connection of our own.
        asio::io_context ioc;
        tcp::socket wake(ioc);
        boost::system::error_code ec;
        wake.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), s.port), ec);
        // Once this thread has ended, no connection or thread can be added to the lists handled
        // below.
        s.acceptThread.join();
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(s.mutex);
        for (auto& connection : s.sockets) {
            const std::lock_guard closeLock(connection->closeMutex);
            boost::system::error_code ec;
            if (connection->socket.is_open())
                connection->socket.shutdown(tcp::socket::shutdown_both, ec);
        }
        // The threads are joined after the lock is released, because serve needs the same mutex to
        // record a request and could otherwise never finish.
        threads.swap(s.threads);
    }
    for (auto& t : threads)
        t.join();
}

std::uint16_t ScriptedServer::port() const { return m_state->port; }

std::string ScriptedServer::base() const { return "http://127.0.0.1:" + portText(); }

void ScriptedServer::enqueue(Reply reply) {
    std::lock_guard lock(m_state->mutex);
    m_state->replies.push_back(std::move(reply));
}

std::vector<std::string> ScriptedServer::requests() const {
    // Returns a copy made under the lock, as connection threads may still be adding requests.
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

int ScriptedServer::connections() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->connections;
}

struct SilentListener::State {
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    // Keeps the pending attempts open, since destroying a socket would cancel its attempt.
    std::vector<std::unique_ptr<tcp::socket>> fillers;
};

SilentListener::SilentListener() : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    s.acceptor.open(endpoint.protocol());
    s.acceptor.bind(endpoint);
    // Asks for the shortest possible queue, so that a few attempts are enough to fill it.
    s.acceptor.listen(0);
    const tcp::endpoint target(endpoint.address(), s.acceptor.local_endpoint().port());
    // Fill the accept queue; the attempts beyond it stay unanswered.
    for (int i = 0; i < 4; ++i) {
        auto filler = std::make_unique<tcp::socket>(s.ioc);
        // The attempt starts at once; its completion is never waited for (the context never runs).
        filler->async_connect(target, [](const boost::system::error_code&) {});
        s.fillers.push_back(std::move(filler));
    }
}

// Defined here because destroying the unique_ptr needs the complete State.
SilentListener::~SilentListener() = default;

std::uint16_t SilentListener::port() const { return m_state->acceptor.local_endpoint().port(); }

} // namespace orvane::testing
