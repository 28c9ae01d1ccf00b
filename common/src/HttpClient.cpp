#include "orvane/HttpClient.h"

#include <atomic>
#include <chrono>
#include <optional>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "HostResolver.h"
#include "ResponseReader.h"
#include "orvane/Numbers.h"
#include "orvane/ServerUrl.h"

namespace orvane {
namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

// A time-out of zero or below would mean waiting for ever; every wait here has a bound.
constexpr std::int32_t kFallbackTimeoutMs = 60000;

const std::string kNothing;

struct Target {
    std::string Host;     // as written in the URL
    std::string PortText; // as written; empty means 80
    std::uint16_t Port = 80;
    std::string Path;     // from the first "/" after the authority on, verbatim
};

Target splitUrl(const std::string& builtUrl) {
    const std::string url = WireUrl(builtUrl);
    const auto scheme = url.find("://");
    const std::size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
    const auto pathStart = url.find('/', authorityStart);
    const std::string authority = url.substr(authorityStart, pathStart == std::string::npos
                                                                 ? std::string::npos
                                                                 : pathStart - authorityStart);
    Target target;
    target.Path = pathStart == std::string::npos ? std::string("/") : url.substr(pathStart);
    const auto colon = authority.find(':');
    target.Host = authority.substr(0, colon);
    if (colon != std::string::npos)
        target.PortText = authority.substr(colon + 1);
    if (target.Host.empty())
        throw Error("Host field is empty");
    if (!target.PortText.empty()) {
        const std::int32_t port = StrToInt(target.PortText);
        if (port < 0 || port > 65535)
            throw Error("'" + target.PortText + "' is not a valid port number");
        target.Port = static_cast<std::uint16_t>(port);
    }
    return target;
}

// Nothing the caller passes may end a request line or a header early.
void checkToken(std::string_view text, const char* what) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20)
            throw Error(std::string("Invalid character in ") + what);
    }
}

void checkHeaderValue(std::string_view text, const char* what) {
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            throw Error(std::string("Invalid character in ") + what);
    }
}

std::string base64(std::string_view in) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool isConnectionLoss(const beast::error_code& ec) {
    return ec == asio::error::connection_reset || ec == asio::error::broken_pipe ||
           ec == asio::error::connection_aborted || ec == asio::error::eof;
}

} // namespace

struct HttpClient::Impl final : detail::ByteSource {
    explicit Impl(RequestSettings s)
        : settings(std::move(s)), authorization("Authorization: Basic " + base64(settings.Login + ":" + settings.Password) + "\r\n") {}

    RequestSettings settings;
    // The settings are fixed for the client's life, so every request carries the same line.
    const std::string authorization;
    asio::io_context ioc;
    std::atomic<bool> cancelled{false};
    std::optional<beast::tcp_stream> stream;
    std::string peerHost; // what the open connection goes to
    std::uint16_t peerPort = 0;
    std::string pending;  // bytes read beyond the last answer
    std::string ahead;    // a GET sent on the open connection whose answer is not read yet
    detail::ResponseHead head;

    std::chrono::milliseconds timeout() const {
        return std::chrono::milliseconds(settings.ReadTimeoutMs > 0 ? settings.ReadTimeoutMs
                                                                     : kFallbackTimeoutMs);
    }

    // Runs the queued operation to its end (or its deadline) on this thread. A cancel stops the
    // context; one that lands between restart() and run() is seen by the check in between.
    void run() {
        ioc.restart();
        throwIfCancelled();
        ioc.run();
        throwIfCancelled();
    }

    void throwIfCancelled() const {
        if (cancelled.load())
            throw Error("Cancelled");
    }

    void close() {
        if (stream) {
            beast::error_code ignored;
            stream->socket().shutdown(tcp::socket::shutdown_both, ignored);
            stream->close();
        }
        stream.reset();
        pending.clear();
        ahead.clear();
    }

    void connect(const std::string& host, std::uint16_t port) {
        close();
        const auto deadline = std::chrono::steady_clock::now() + timeout();

        const detail::Endpoints endpoints =
            detail::ResolveBefore(host, port, deadline, detail::SystemResolve, &cancelled);
        beast::error_code ec;

        stream.emplace(ioc);
        stream->expires_at(deadline);
        stream->async_connect(endpoints, [&](const beast::error_code& e, const tcp::endpoint&) { ec = e; });
        try {
            run();
        } catch (...) {
            stream.reset();
            throw;
        }
        if (ec) {
            stream.reset();
            throw Error(ec == beast::error::timeout ? std::string("Connect timed out.") : ec.message());
        }
        // Delayed acknowledgements stalled kept connections by 40 ms per request.
        stream->socket().set_option(tcp::no_delay(true), ec);
        peerHost = host;
        peerPort = port;
    }

    void write(const std::string& bytes) {
        beast::error_code ec;
        stream->expires_after(timeout());
        asio::async_write(*stream, asio::buffer(bytes),
                          [&](const beast::error_code& e, std::size_t) { ec = e; });
        run();
        if (!ec)
            return;
        close();
        if (ec == beast::error::timeout)
            throw Error("Write timed out.");
        if (isConnectionLoss(ec))
            throw detail::ConnectionLost(ec.message());
        throw Error(ec.message());
    }

    std::size_t readSome(char* data, std::size_t size) override {
        beast::error_code ec;
        std::size_t got = 0;
        // The deadline bounds this one wait for data, not the whole answer: a slow but steady
        // server is served to the end.
        stream->expires_after(timeout());
        stream->async_read_some(asio::buffer(data, size), [&](const beast::error_code& e, std::size_t n) {
            ec = e;
            got = n;
        });
        run();
        if (ec == asio::error::eof)
            return got;
        if (!ec)
            return got;
        if (ec == beast::error::timeout)
            throw Error("Read timed out.");
        if (isConnectionLoss(ec))
            throw detail::ConnectionLost(ec.message());
        throw Error(ec.message());
    }

    // Sends `request` (unless it went out ahead already) with `next` right behind it, and reads
    // the answer to `request`.
    void exchange(const std::string& connectHost, std::uint16_t connectPort, const std::string& request,
                  const std::string& next, std::string& body) {
        bool reuse = stream && stream->socket().is_open() && peerHost == connectHost && peerPort == connectPort;
        const bool sentAhead = reuse && ahead == request;
        // An answer asked ahead and not wanted would come before this one.
        if (reuse && !ahead.empty() && !sentAhead) {
            close();
            reuse = false;
        }
        ahead.clear();
        if (!reuse)
            connect(connectHost, connectPort);
        // Only a connection that has already kept an answer is asked ahead: a server that
        // closes after each answer would drop the second request unanswered.
        const std::string& behind = reuse ? next : kNothing;
        try {
            if (!sentAhead || !behind.empty())
                write(sentAhead ? behind : request + behind);
            detail::readResponse(*this, pending, head, body);
        } catch (const detail::ConnectionLost&) {
            close();
            if (!reuse)
                throw;
            resend(connectHost, connectPort, request, body);
            return;
        } catch (const detail::ClosedBeforeAnswer&) {
            close();
            if (!reuse)
                throw;
            resend(connectHost, connectPort, request, body);
            return;
        } catch (...) {
            close();
            throw;
        }
        ahead = behind;
    }

    // A kept connection that the server had closed meanwhile: the request never reached it.
    void resend(const std::string& connectHost, std::uint16_t connectPort, const std::string& request,
                std::string& body) {
        connect(connectHost, connectPort);
        try {
            write(request);
            detail::readResponse(*this, pending, head, body);
        } catch (...) {
            close();
            throw;
        }
    }

    // The request's bytes, after checking everything the caller passed.
    std::string requestBytes(std::string_view method, const Target& target, const std::string* postBody,
                             std::string_view contentType, std::string_view accept, std::string_view connection) {
        checkToken(target.Host, "host name");
        checkToken(target.Path, "request target");
        checkHeaderValue(contentType, "header value");
        checkHeaderValue(accept, "header value");
        checkHeaderValue(connection, "header value");

        std::string hostHeader = target.Host;
        if (!target.PortText.empty() && target.PortText != "80")
            hostHeader += ":" + target.PortText;

        std::string bytes;
        bytes.reserve(256 + (postBody ? postBody->size() : 0));
        bytes += method;
        bytes += ' ';
        if (!settings.ProxyHost.empty()) {
            bytes += "http://" + target.Host + ":" + (target.PortText.empty() ? "80" : target.PortText);
        }
        bytes += target.Path;
        bytes += postBody ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n";
        if (postBody) {
            bytes += "Connection: ";
            bytes += connection;
            bytes += "\r\nContent-Type: ";
            bytes += contentType;
            bytes += "\r\nContent-Length: " + std::to_string(postBody->size()) + "\r\n";
        }
        bytes += "Host: " + hostHeader + "\r\n";
        if (postBody) {
            bytes += "Accept: ";
            bytes += accept;
            bytes += "\r\n";
        }
        bytes += authorization;
        bytes += "\r\n";
        if (postBody)
            bytes += *postBody;
        return bytes;
    }

    // The GET for `next` to send behind a GET for `target`: none through a proxy (which may not
    // pass a second request on before the first is answered) or to another server.
    std::string aheadBytes(const Target& target, std::string_view next) {
        if (next.empty() || !settings.ProxyHost.empty())
            return {};
        const Target nextTarget = splitUrl(std::string(next));
        if (nextTarget.Host != target.Host || nextTarget.Port != target.Port)
            return {};
        return requestBytes("GET", nextTarget, nullptr, {}, {}, {});
    }

    void request(std::string_view method, std::string_view url, const std::string* postBody,
                 std::string_view contentType, std::string_view accept, std::string_view connection,
                 std::string_view next, ServerResponse& into) {
        throwIfCancelled();
        const Target target = splitUrl(std::string(url));
        const bool viaProxy = !settings.ProxyHost.empty();
        if (viaProxy) {
            checkToken(settings.ProxyHost, "proxy host name");
            if (settings.ProxyPort < 0 || settings.ProxyPort > 65535)
                throw Error("'" + std::to_string(settings.ProxyPort) + "' is not a valid port number");
        }
        const std::string bytes = requestBytes(method, target, postBody, contentType, accept, connection);
        const std::string behind = aheadBytes(target, next);

        const std::string connectHost = viaProxy ? settings.ProxyHost : target.Host;
        const auto connectPort = viaProxy ? static_cast<std::uint16_t>(settings.ProxyPort) : target.Port;
        exchange(connectHost, connectPort, bytes, behind, into.Body);

        // After a GET the connection stays unless the server said close; after the POST only
        // when it said keep-alive. A connection that goes also drops what was asked ahead.
        const bool keep = !head.PeerClosed &&
                          (postBody ? head.ConnectionKeepAlive : !head.ConnectionClose);
        if (!keep)
            close();
        if (head.Status < 200 || head.Status > 299) {
            into.Body.clear();
            throw HttpStatusError(head.Status, head.StatusLine);
        }
        into.ContentType = head.ContentType;
    }
};

HttpClient::HttpClient(RequestSettings settings) : m_impl(std::make_unique<Impl>(std::move(settings))) {}

HttpClient::~HttpClient() {
    m_impl->close();
}

const RequestSettings& HttpClient::settings() const { return m_impl->settings; }

void HttpClient::Cancel() noexcept {
    // Flag first: a run() that starts after the stop() sees it before it waits.
    m_impl->cancelled.store(true);
    m_impl->ioc.stop();
}

ServerResponse HttpClient::Get(std::string_view url) {
    ServerResponse response;
    Get(url, response);
    return response;
}

void HttpClient::Get(std::string_view url, ServerResponse& into) {
    into.ContentType.clear();
    m_impl->request("GET", url, nullptr, {}, {}, {}, {}, into);
}

void HttpClient::GetAhead(std::string_view url, std::string_view next, ServerResponse& into) {
    into.ContentType.clear();
    m_impl->request("GET", url, nullptr, {}, {}, {}, next, into);
}

ServerResponse HttpClient::Post(std::string_view url, std::string_view body, std::string_view contentType,
                                std::string_view accept, std::string_view connection) {
    ServerResponse response;
    const std::string bodyText(body);
    m_impl->request("POST", url, &bodyText, contentType, accept, connection, {}, response);
    return response;
}

} // namespace orvane
