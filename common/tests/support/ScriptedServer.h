#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::testing {

// One step of a scripted answer.
struct Action {
    enum class Kind {
        Send,  // write the bytes
        Drip,  // write the bytes a few at a time, pausing between pieces
        Stall, // send nothing more and hold the connection until the client gives up
        Close, // close the connection
        Reset  // abort the connection (the client sees a reset)
    };
    Kind kind = Kind::Send;
    std::string bytes;
    std::size_t pieceSize = 1;
    std::chrono::milliseconds pause{0};

    static Action send(std::string bytes) { return {Kind::Send, std::move(bytes)}; }
    static Action drip(std::string bytes, std::size_t pieceSize, std::chrono::milliseconds pause) {
        return {Kind::Drip, std::move(bytes), pieceSize, pause};
    }
    static Action stall() { return {Kind::Stall}; }
    static Action close() { return {Kind::Close}; }
    static Action reset() { return {Kind::Reset}; }
};

using Reply = std::vector<Action>;

// A plain HTTP answer: status line, the given header lines, Content-Length, then the body.
std::string httpAnswer(const std::string& statusLine, const std::string& body,
                       const std::vector<std::string>& headers = {"Content-Type: text/xml"});

// An in-process server on 127.0.0.1:<ephemeral> for wire tests. Every request it reads (head
// and a Content-Length body) is recorded byte for byte; each is answered by the next queued
// reply, on whichever connection it came. Without a queued reply the connection is closed.
// Each connection has its own thread; the destructor ends them all.
class ScriptedServer final {
public:
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::uint16_t port() const;
    std::string portText() const { return std::to_string(port()); }
    // "http://127.0.0.1:<port>"
    std::string base() const;

    void enqueue(Reply reply);
    std::vector<std::string> requests() const;
    int connections() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// A listening socket whose accept queue is full and never served: a connection attempt to it
// gets no answer, as from a host that drops packets.
class SilentListener final {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::uint16_t port() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace orvane::testing
