/*
 * Speaks just enough HTTP over a plain socket for tests to send broken or partial requests and to
 * see answers that are cut short. Received bytes collect in a pending buffer; reading takes one
 * response off its front and leaves the rest for the next call, which is what lets several
 * requests share a connection.
 */
#include "RawHttp.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace orvane::sim::test {

RawConnection::RawConnection(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || !res)
        throw std::runtime_error("cannot resolve " + host);
    m_fd = ::socket(res->ai_family, res->ai_socktype | SOCK_CLOEXEC, 0);
    // Set before connecting, because on Linux the send time-out bounds the connect as well.
    timeval tv{5, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const int rc = ::connect(m_fd, res->ai_addr, res->ai_addrlen);
    freeaddrinfo(res);
    // The destructor does not run when a constructor throws, so the socket is closed here.
    if (rc != 0) {
        ::close(m_fd);
        throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
    }
}

RawConnection::~RawConnection() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
// into an error instead of a fatal SIGPIPE. Errors end the call silently; the caller notices at
// the next read.
void RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

RawResponse RawConnection::read() {
    RawResponse r;
    auto fill = [this]() {
        char buf[65536];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        m_pending.append(buf, static_cast<std::size_t>(n));
        return true;
    };
    std::size_t headEnd;
    // If the head never completes, the result keeps status 0 and is not complete.
    while ((headEnd = m_pending.find("\r\n\r\n")) == std::string::npos)
        if (!fill())
            return r;
    const std::string head = m_pending.substr(0, headEnd);
    m_pending.erase(0, headEnd + 4);
    std::size_t lineEnd = head.find("\r\n");
    const std::string statusLine = head.substr(0, lineEnd);
    // In "HTTP/1.1 200" the code starts at offset 9 and ends at 12.
    if (statusLine.size() >= 12)
        r.status = std::atoi(statusLine.c_str() + 9);
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        r.headers[name] = value;
    }
    // Without a Content-Length the body counts as empty and complete.
    const std::size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
    while (m_pending.size() < length)
        if (!fill())
            break;
    const std::size_t take = std::min(length, m_pending.size());
    r.body = m_pending.substr(0, take);
    m_pending.erase(0, take);
    r.complete = take == length;
    return r;
}

// A time-out gives -1 and so false. A byte that does arrive is consumed, so call this last on a
// connection.
bool RawConnection::peerClosed() {
    if (!m_pending.empty())
        return false;
    char c;
    return ::recv(m_fd, &c, 1, 0) == 0;
}

// Each extra header must bring its own line end, as only the closing blank line is added.
std::string getRequest(const std::string& target, const std::string& extraHeaders) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic Og==\r\n" + extraHeaders + "\r\n";
}

} // namespace orvane::sim::test
