#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvane {

// Settings of one HttpClient, fixed before its first request.
struct RequestSettings {
    // Bounds the connection attempt and every single wait for data, not the whole request.
    std::int32_t ReadTimeoutMs = 60000;
    // Basic authentication is always on: "Authorization: Basic base64(Login:Password)" goes out
    // with every request, also when both are empty ("Og==").
    std::string Login;
    std::string Password;
    // Empty: connect directly. Otherwise connect to the proxy and send the absolute URL.
    std::string ProxyHost;
    int ProxyPort = 0;
};

// One answer with a 2xx status: the whole body in memory and the Content-Type value exactly as
// received (empty when the header is absent).
struct ServerResponse {
    std::string Body;
    std::string ContentType;
};

// A blocking HTTP/1.1 client that belongs to the thread that made it. It keeps one connection
// open between requests where the server allows it (only workers that keep their client reuse
// it). Every failure throws Error with one message: "Host field is empty", "'x' is not a valid
// integer value" for a bad port, the socket error text, "Read timed out." / "Connect timed out."
// for a time-out, or the status line exactly as received for a status outside 200-299.
// Redirects are not followed; a 401 is not retried.
// Cancel() is the one member any thread may call.
class HttpClient final {
public:
    explicit HttpClient(RequestSettings settings);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const RequestSettings& settings() const;

    // GET as HTTP/1.1. A backslash anywhere in the URL goes out as "/"; the target is sent as
    // it stands, never escaped again.
    ServerResponse Get(std::string_view url);
    // The same, reusing the caller's buffers (a polling worker keeps one response for its life).
    void Get(std::string_view url, ServerResponse& into);
    // The same, and the GET for `next` goes out right behind this one on the same connection
    // (HTTP/1.1 pipelining), so the server is at work on it while this answer is read and
    // handled: a job that asks for a known series of addresses is never idle between them.
    // A following Get or GetAhead of `next` only reads its answer; any other request first drops
    // the connection that the unread answer would come on. Nothing is asked ahead on a new
    // connection (only one that has kept an answer before), through a proxy, or when `next` is on
    // another server.
    void GetAhead(std::string_view url, std::string_view next, ServerResponse& into);

    // POST as HTTP/1.0 with exactly these headers besides Host and Authorization:
    // Connection, Content-Type, Content-Length and Accept.
    ServerResponse Post(std::string_view url, std::string_view body, std::string_view contentType,
                        std::string_view accept, std::string_view connection);

    // Any thread, also while a request runs on the owner's: ends the request under way at once,
    // whatever the server does (a per-wait time-out does not bound a server that trickles), and
    // every later one, with Error("Cancelled"). The caller keeps the client alive during the call.
    void Cancel() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvane
