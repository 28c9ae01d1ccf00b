#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvanevideo::testkit {

// One scripted answer. Status 0 closes the connection without answering.
struct TestReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// A small HTTP/1.1 server for the window tests, on 127.0.0.1 and an ephemeral port, running on
// a thread of its own (the search and the ranges request block the UI thread). Connections are
// kept alive; every request target is recorded in arrival order. The handler runs on the
// server's thread.
class TestServer final {
public:
    using Handler = std::function<TestReply(const std::string& target)>;

    explicit TestServer(Handler handler);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string port() const { return m_port; }
    std::vector<std::string> targets() const;
    int count(const std::string& target) const;
    // Connections accepted so far (a keep-alive client uses one).
    int connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_port;
};

} // namespace orvanevideo::testkit
