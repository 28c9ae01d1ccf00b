/*
 * Runs an HttpClient over loopback against scripted servers and checks the exact bytes it sends,
 * how it reads or rejects answers, when it keeps a connection, and how requests fail or are
 * cancelled. A test that expects an answer first queues its replies, then sends requests, then
 * compares the results with what the server recorded in requests() and connections(). Replies are
 * used up in the order they were queued, so that order has to match the order of the requests.
 * Requests made through get() turn an orvane error into an Outcome to compare; those made directly
 * on the client let it end the test.
 */
#include "orvane/Error.h"
#include "orvane/HttpClient.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using orvane::testing::Action;
using orvane::testing::httpAnswer;
using orvane::testing::Reply;
using orvane::testing::ScriptedServer;

// Result of one request in a form that can be compared. On success error is empty and status is 0.
// On failure response keeps its default value, because the exception leaves Get before anything is
// assigned.
struct Outcome {
    orvane::ServerResponse response;
    std::string error;
    int status = 0; // of an answer outside 200-299
};

// Turns the client's exceptions into data, so that success and failure rows can share one test
// body. The handler for HttpStatusError stands first because a handler for a base class placed
// ahead of it would take the exception and lose the status number. An exception outside these
// types still passes through and fails the test.
Outcome get(orvane::HttpClient& client, const std::string& url) {
    Outcome out;
    try {
        out.response = client.Get(url);
    } catch (const orvane::HttpStatusError& e) {
        out.error = e.what();
        out.status = e.status();
    } catch (const orvane::Error& e) {
        out.error = e.what();
    }
    return out;
}

// Settings for loopback tests: only the time-out is set, the rest keeps its defaults. Tests that
// wait for a time-out pass a short one, and the cancel test passes a very long one so that the
// time-out cannot end the request first.
orvane::RequestSettings quick(std::int32_t timeoutMs = 5000) {
    orvane::RequestSettings s;
    s.ReadTimeoutMs = timeoutMs;
    return s;
}

// ---- What goes out on the wire ----

struct WireCase {
    const char* name;
    // Both are sent even when empty: the client joins them with a colon and Base64 encodes the
    // result for the Authorization header. Login "a" with an empty password is encoded as "a:",
    // which gives YTo= with one padding sign.
    std::string login, password;
    // When set, the scripted server plays the proxy. The client connects to it, and the host in
    // the URL appears only inside the request, so example.test need not exist.
    bool viaProxy;
    std::string url;      // "{base}" stands for http://127.0.0.1:<port>
    std::string expected; // "{port}" stands for the server's port
    friend void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }
};

// Puts the server's address into a table text, which cannot contain it beforehand because the port
// is known only once the server runs. Text without placeholders comes back unchanged, as for the
// proxy URLs.
std::string fill(std::string text, const ScriptedServer& server) {
    // The first pair spells out its type because the element type of the list is deduced from it;
    // the second can then be a bare brace list.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{base}", server.base()},
                                     {"{port}", server.portText()}}) {
        // Each search starts again at the beginning of the text. This ends only because neither
        // value contains its own placeholder.
        for (auto pos = text.find(key); pos != std::string::npos; pos = text.find(key))
            text.replace(pos, key.size(), value);
    }
    return text;
}

class WireTest : public testing::TestWithParam<WireCase> {};

TEST_P(WireTest, RequestBytes) {
    const WireCase& c = GetParam();
    ScriptedServer server;
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "<a/>"))});
    // The settings have to be complete before the client is built from them below.
    orvane::RequestSettings settings = quick();
    settings.Login = c.login;
    settings.Password = c.password;
    if (c.viaProxy) {
        settings.ProxyHost = "127.0.0.1";
        settings.ProxyPort = server.port();
    }
    orvane::HttpClient client(settings);
    const Outcome out = get(client, fill(c.url, server));
    // Checked before the bytes, so that a failed request shows its own error text and not just a
    // missing or different request.
    EXPECT_EQ(out.error, "");
    // ASSERT leaves the test here if nothing was recorded; indexing an empty list on the next line
    // would be undefined.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], fill(c.expected, server));
}

INSTANTIATE_TEST_SUITE_P(Cases, WireTest, testing::Values(
    WireCase{"PlainGet", "", "", false, "{base}/enum/all",
             "GET /enum/all HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAuthorization: Basic Og==\r\n\r\n"},
    WireCase{"Credentials", "op", "pw", false, "{base}/x",
             "GET /x HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAuthorization: Basic b3A6cHc=\r\n\r\n"},
    WireCase{"CredentialsPadding", "a", "", false, "{base}/x",
             "GET /x HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAuthorization: Basic YTo=\r\n\r\n"},
    WireCase{"BackslashBecomesSlash", "", "", false, "{base}/cam\\1/config",
             "GET /cam/1/config HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAuthorization: Basic Og==\r\n\r\n"},
    WireCase{"TargetVerbatim", "", "", false, "{base}/cam%201%2Fa/video?jpeg&begin=-5",
             "GET /cam%201%2Fa/video?jpeg&begin=-5 HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
             "Authorization: Basic Og==\r\n\r\n"},
    WireCase{"EmptyIdentifier", "", "", false, "{base}//config",
             "GET //config HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAuthorization: Basic Og==\r\n\r\n"},
    WireCase{"ProxyPort80", "", "", true, "http://example.test:80/x",
             "GET http://example.test:80/x HTTP/1.1\r\nHost: example.test\r\n"
             "Authorization: Basic Og==\r\n\r\n"},
    WireCase{"ProxyEmptyPort", "", "", true, "http://example.test/enum/all",
             "GET http://example.test:80/enum/all HTTP/1.1\r\nHost: example.test\r\n"
             "Authorization: Basic Og==\r\n\r\n"},
    WireCase{"ProxyOtherPort", "", "", true, "http://example.test:3107/m/",
             "GET http://example.test:3107/m/ HTTP/1.1\r\nHost: example.test:3107\r\n"
             "Authorization: Basic Og==\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A POST differs from a GET on the wire: it is sent as HTTP/1.0, puts Connection first and Host
// after the content headers. The comparison covers header order as well as values.
TEST(HttpClient, PostHeadersAndBody) {
    ScriptedServer server;
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "ok", {"Content-Type: text/xml"}))});
    orvane::HttpClient client(quick());
    const auto response = client.Post(server.base() + "/m%201/config", "<c>\r\n</c>", "text/xml", "*/*",
                                      "Keep-Alive");
    EXPECT_EQ(response.Body, "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    // The length counts the raw body bytes with the line break inside: 3 for the opening tag, 2
    // for CR LF and 4 for the closing tag make 9.
    EXPECT_EQ(server.requests()[0],
              "POST /m%201/config HTTP/1.0\r\nConnection: Keep-Alive\r\nContent-Type: text/xml\r\n"
              "Content-Length: 9\r\nHost: 127.0.0.1:" + server.portText() +
              "\r\nAccept: */*\r\nAuthorization: Basic Og==\r\n\r\n<c>\r\n</c>");
}

// ---- How answers are read ----

struct AnswerCase {
    const char* name;
    // The steps the server carries out in order for the one request. A close or stall after a send
    // decides what the client meets once it has read the bytes sent so far.
    Reply reply;
    std::string body;        // expected on success
    std::string contentType; // expected on success
    std::string error;       // expected failure text; empty: success
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class AnswerTest : public testing::TestWithParam<AnswerCase> {};

// Sends one GET per row and checks either the failure text or the body and content type.
TEST_P(AnswerTest, Reads) {
    const AnswerCase& c = GetParam();
    ScriptedServer server;
    server.enqueue(c.reply);
    // StallAfterHeaders has to wait this time-out out, so it is shorter than the default of
    // quick(), yet long enough for the rows that answer at once.
    orvane::HttpClient client(quick(2000));
    const Outcome out = get(client, server.base() + "/x");
    EXPECT_EQ(out.error, c.error);
    // Only an answer's status line carries a number a caller can act on.
    const bool statusLine = c.error.rfind("HTTP/1.", 0) == 0;
    // The number is cut from the expected text itself. In "HTTP/1.1 302 Found" the version takes
    // positions 0 to 7 and the blank position 8, so three characters from 9 give 302. Other
    // failures, such as a truncated body, must leave status at 0.
    EXPECT_EQ(out.status, statusLine ? std::stoi(c.error.substr(9, 3)) : 0);
    if (c.error.empty()) {
        EXPECT_EQ(out.response.Body, c.body);
        EXPECT_EQ(out.response.ContentType, c.contentType);
    }
    EXPECT_EQ(server.requests().size(), 1u); // nothing followed, nothing retried
}

// Shared by the ways an answer can break off: fewer bytes than Content-Length, no last chunk, or
// headers cut in the middle. A close before any byte arrives has a different text, as the
// ClosedWithoutAnswer row shows.
const std::string kTruncatedError = "Connection closed before the response was complete";

// An answer outside 200-299 fails with its status line exactly as received, double blank included,
// and its body is dropped. A 100 answer is skipped and the next one read. With neither a length
// nor chunks, the close marks the end of the body and counts as success. In the Chunked row, sizes
// 3 and 5 join abc and defgh, and the extension after the semicolon is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, AnswerTest, testing::Values(
    AnswerCase{"ContentLength",
               {Action::send(httpAnswer("HTTP/1.1 200 OK", "<a/>", {"Content-Type: text/xml; charset=utf-8"}))},
               "<a/>", "text/xml; charset=utf-8", ""},
    AnswerCase{"NoContentType", {Action::send("HTTP/1.1 204 No Content\r\n\r\n")}, "", "", ""},
    AnswerCase{"ContinueSkipped",
               {Action::send("HTTP/1.1 100 Continue\r\n\r\n" + httpAnswer("HTTP/1.1 200 OK", "x"))},
               "x", "text/xml", ""},
    AnswerCase{"Chunked",
               {Action::send("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "3\r\nabc\r\n5;ext=1\r\ndefgh\r\n0\r\n\r\n")},
               "abcdefgh", "image/jpeg", ""},
    AnswerCase{"UntilClose",
               {Action::send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nall of it"), Action::close()},
               "all of it", "text/plain", ""},
    AnswerCase{"Redirect",
               {Action::send(httpAnswer("HTTP/1.1 302 Found", "", {"Location: /elsewhere"}))},
               "", "", "HTTP/1.1 302 Found"},
    AnswerCase{"Unauthorized",
               {Action::send(httpAnswer("HTTP/1.1 401 Unauthorized", "no", {"WWW-Authenticate: Basic realm=\"x\""}))},
               "", "", "HTTP/1.1 401 Unauthorized"},
    AnswerCase{"NotFoundWithBody",
               {Action::send(httpAnswer("HTTP/1.1 404 Not Found", "<html>gone</html>"))},
               "", "", "HTTP/1.1 404 Not Found"},
    AnswerCase{"StatusLineAsReceived",
               {Action::send(httpAnswer("HTTP/1.0 500 Internal  Server Error", ""))},
               "", "", "HTTP/1.0 500 Internal  Server Error"},
    AnswerCase{"ShortBody",
               {Action::send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"), Action::close()},
               "", "", kTruncatedError},
    AnswerCase{"ChunkedWithoutLastChunk",
               {Action::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"), Action::close()},
               "", "", kTruncatedError},
    AnswerCase{"HeadersCutOff", {Action::send("HTTP/1.1 200 OK\r\nContent-Le"), Action::close()},
               "", "", kTruncatedError},
    AnswerCase{"GarbageStatus", {Action::send("SSH-2.0-OpenSSH\r\n\r\n"), Action::close()},
               "", "", "Invalid response from server: bad version"},
    AnswerCase{"BadChunkSize",
               {Action::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n")},
               "", "", "Invalid response from server: bad chunk"},
    AnswerCase{"ClosedWithoutAnswer", {Action::close()},
               "", "", "Connection closed by the server before any response"},
    AnswerCase{"StallAfterHeaders",
               {Action::send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab"), Action::stall()},
               "", "", "Read timed out."}),
    [](const auto& info) { return std::string(info.param.name); });

// Shows that the time-out limits each wait for data and not the request as a whole.
TEST(HttpClient, SlowButSteadyServerSucceeds) {
    ScriptedServer server;
    const std::string body(24, 'x');
    // Every piece comes well within the time-out, the whole answer takes far longer.
    server.enqueue({Action::drip(httpAnswer("HTTP/1.1 200 OK", body), 4, 60ms)});
    // The status line takes 17 bytes with its line break and the body 24, so at least 41 bytes go
    // out in pieces of 4. That is 11 pieces or more, with ten pauses of 60 ms between them: at
    // least 600 ms in all against a time-out of 400 ms.
    orvane::HttpClient client(quick(400));
    const Outcome out = get(client, server.base() + "/x");
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.response.Body, body);
}

TEST(HttpClient, HeadAloneThenBodyLater) {
    ScriptedServer server;
    // The head arrives in a read of its own and the body after a pause, as a server that stalls
    // after its headers sends it.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5\r\n\r\n";
    // A piece size equal to the head's length makes the drip send the head as a single piece,
    // followed by the pause. The client therefore sees complete headers with no body byte behind
    // them and must keep reading for the 5 announced.
    server.enqueue({Action::drip(head, head.size(), 150ms), Action::send("hello")});
    orvane::HttpClient client(quick(2000));
    const Outcome out = get(client, server.base() + "/x");
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.response.Body, "hello");
}

TEST(HttpClient, LargeBodyHasNoLimit) {
    ScriptedServer server;
    // This is 8388609 bytes, one more than 8 MB, so a limit left at that value would already fail
    // the request.
    const std::string body((8 << 20) + 1, 'j'); // past the parser's usual 8 MB limit
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", body, {"Content-Type: image/jpeg"}))});
    orvane::HttpClient client(quick());
    const Outcome out = get(client, server.base() + "/x");
    EXPECT_EQ(out.error, "");
    // Comparing the sizes keeps a failure message short; comparing the strings would print
    // millions of characters.
    EXPECT_EQ(out.response.Body.size(), body.size());
}

// ---- Connection reuse ----

struct KeepCase {
    // One row: how the first request is made and answered, and whether the second one travels on
    // the same connection.
    const char* name;
    bool firstIsPost;
    Reply first;
    // 1 means that the second request reused the connection, 2 that the client had to open
    // another.
    int expectedConnections;
    friend void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }
};

class KeepAliveTest : public testing::TestWithParam<KeepCase> {};

// Makes two requests with one client. The first is called directly, so an error in it fails the
// test at once and is not mistaken for an effect of connection reuse.
TEST_P(KeepAliveTest, SecondRequest) {
    const KeepCase& c = GetParam();
    ScriptedServer server;
    server.enqueue(c.first);
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "second"))});
    orvane::HttpClient client(quick());
    if (c.firstIsPost)
        client.Post(server.base() + "/m/config", "<a/>", "text/xml", "*/*", "Keep-Alive");
    else
        client.Get(server.base() + "/one");
    const Outcome out = get(client, server.base() + "/two");
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.response.Body, "second");
    EXPECT_EQ(server.connections(), c.expectedConnections);
    // Exactly two requests are recorded even when the kept connection has died, so the second one
    // reached the server once, on the new connection.
    ASSERT_EQ(server.requests().size(), 2u);
    // The 9 characters include the blank after the path, so a longer path that merely starts with
    // /two would not match.
    EXPECT_EQ(server.requests()[1].substr(0, 9), "GET /two ");
}

// After a GET the connection is kept unless the answer says close, for an HTTP/1.0 answer too.
// After a POST it is kept only if the answer itself says Keep-Alive; asking for it in the request
// is not enough. In the last two rows the server ends the connection after a complete answer, and
// the client must recover without reporting an error.
INSTANTIATE_TEST_SUITE_P(Cases, KeepAliveTest, testing::Values(
    KeepCase{"GetKeeps", false, {Action::send(httpAnswer("HTTP/1.1 200 OK", "1"))}, 1},
    KeepCase{"GetHttp10Keeps", false, {Action::send(httpAnswer("HTTP/1.0 200 OK", "1"))}, 1},
    KeepCase{"GetClose", false,
             {Action::send(httpAnswer("HTTP/1.1 200 OK", "1", {"Connection: close"}))}, 2},
    KeepCase{"PostWithoutKeepAlive", true, {Action::send(httpAnswer("HTTP/1.1 200 OK", "1"))}, 2},
    KeepCase{"PostKeepAlive", true,
             {Action::send(httpAnswer("HTTP/1.1 200 OK", "1", {"Connection: Keep-Alive"}))}, 1},
    KeepCase{"KeptConnectionClosedByServer", false,
             {Action::send(httpAnswer("HTTP/1.1 200 OK", "1")), Action::close()}, 2},
    KeepCase{"KeptConnectionReset", false,
             {Action::send(httpAnswer("HTTP/1.1 200 OK", "1")), Action::reset()}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the last two KeepAliveTest rows: there the connection died before any byte of
// the second answer and the request was sent again, here it dies after some bytes.
class BrokenMidAnswerTest : public testing::TestWithParam<Action> {};

// Part of the answer arrived: the request reached the server, so it is not sent again.
TEST_P(BrokenMidAnswerTest, NotSentAgain) {
    ScriptedServer server;
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "1"))});
    // Announces 10 bytes and delivers 2 before the connection ends, so the client has headers and
    // part of a body in hand when it fails.
    server.enqueue({Action::send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab"), GetParam()});
    orvane::HttpClient client(quick());
    EXPECT_EQ(client.Get(server.base() + "/one").Body, "1");
    // Only the presence of an error is checked, because one expectation serves both a close and a
    // reset.
    EXPECT_NE(get(client, server.base() + "/two").error, "");
    EXPECT_EQ(server.requests().size(), 2u);
    // A repeated request would need another connection, so a count of 1 confirms that none was
    // made.
    EXPECT_EQ(server.connections(), 1);
}

// The parameter is a bare Action without a name field, so the test name comes from the position in
// the list. Changing the order of the values means changing this mapping too.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenMidAnswerTest, testing::Values(Action::close(), Action::reset()),
                         [](const auto& info) { return info.index == 0 ? "Closed" : "Reset"; });

// Both servers listen on the loopback address and differ only in port, so the client has to
// compare the port as well as the host before it reuses a connection.
TEST(HttpClient, OtherServerGetsNewConnection) {
    ScriptedServer first;
    ScriptedServer second;
    first.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "1"))});
    second.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "2"))});
    orvane::HttpClient client(quick());
    EXPECT_EQ(client.Get(first.base() + "/").Body, "1");
    EXPECT_EQ(client.Get(second.base() + "/").Body, "2");
    EXPECT_EQ(second.connections(), 1);
}

// ---- Asking ahead on a kept connection ----

std::vector<std::string> requestLines(const ScriptedServer& server) {
    // Keeps the text before the first line break of each request, in the order received. That is
    // enough to show which addresses were asked and how often, without comparing headers.
    std::vector<std::string> lines;
    for (const std::string& request : server.requests())
        lines.push_back(request.substr(0, request.find("\r\n")));
    return lines;
}

struct AheadCase {
    const char* name;
    // The close in the second row comes after a complete answer to /2, so /2 succeeds while the
    // request for /3, already under way, is lost.
    Reply second;            // the answer to /2, on whose connection /3 was asked ahead
    int expectedConnections;
    friend void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.name; }
};

class AheadTest : public testing::TestWithParam<AheadCase> {};

// The answer asked ahead is read without asking again; on a connection the server closed after
// the answer before it, the request asked ahead is sent again on a new one.
TEST_P(AheadTest, AskedOnceAnsweredInOrder) {
    const AheadCase& c = GetParam();
    ScriptedServer server;
    // The answers carry the number of their path, so a mixed-up order shows in the body.
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "1"))});
    server.enqueue(c.second);
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "3"))});
    orvane::HttpClient client(quick());
    orvane::ServerResponse answer;
    client.GetAhead(server.base() + "/1", server.base() + "/2", answer); // a new connection: one at a time
    EXPECT_EQ(answer.Body, "1");
    // The connection is a kept one by now, so /3 goes out together with /2. Only the answer to /2
    // is returned here; the one to /3 stays pending on the connection.
    client.GetAhead(server.base() + "/2", server.base() + "/3", answer);
    EXPECT_EQ(answer.Body, "2");
    // Asks for the very address that was asked ahead, which lets the client take the pending
    // answer.
    client.Get(server.base() + "/3", answer);
    EXPECT_EQ(answer.Body, "3");
    // /3 is listed once in both rows. With the connection kept, this call sends nothing new; with
    // the connection closed, the server recorded only the request sent again.
    EXPECT_EQ(requestLines(server), (std::vector<std::string>{"GET /1 HTTP/1.1", "GET /2 HTTP/1.1", "GET /3 HTTP/1.1"}));
    EXPECT_EQ(server.connections(), c.expectedConnections);
}

INSTANTIATE_TEST_SUITE_P(Cases, AheadTest, testing::Values(
    AheadCase{"KeptConnection", {Action::send(httpAnswer("HTTP/1.1 200 OK", "2"))}, 1},
    AheadCase{"ConnectionClosedAfterTheAnswer",
              {Action::send(httpAnswer("HTTP/1.1 200 OK", "2")), Action::close()}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Another address than the one asked ahead gets its own answer, on a new connection, never the
// one that was asked ahead and would come first on the old.
TEST(HttpClientAhead, OtherRequestNeverGetsTheAnswerAskedAhead) {
    // The order of events is /1 on a new connection, then /2 with /3 asked ahead, then /4. The
    // answer to /3 is never fetched, so the client has to give up the connection on which it is
    // waiting.
    ScriptedServer server;
    for (const char* body : {"1", "2", "3", "4"})
        server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", body))});
    orvane::HttpClient client(quick());
    orvane::ServerResponse answer;
    client.Get(server.base() + "/1", answer);
    client.GetAhead(server.base() + "/2", server.base() + "/3", answer);
    // The server has taken its third answer for /3 before /4 comes.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Without this wait, /4 could reach the server before /3 and take the answer "3", and the body
    // check would fail for a reason that has nothing to do with the client. The deadline keeps a
    // lost request from hanging the test.
    while (server.requests().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server.requests().size(), 3u);
    client.Get(server.base() + "/4", answer);
    EXPECT_EQ(answer.Body, "4");
    // The first connection served /1 to /3, the second only /4.
    EXPECT_EQ(server.connections(), 2);
}

// ---- Failures before or at the connection ----

std::uint16_t closedPort() {
    // Port 0 lets the system choose a free port. The acceptor is closed when the function returns,
    // so nothing listens there and a connect is refused.
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor acceptor(
        ioc, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

struct FailureCase {
    const char* name;
    std::string url;
    std::string error;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailureTest : public testing::TestWithParam<FailureCase> {};

// No server is started: each row fails while the address is examined or at the connect itself.
TEST_P(FailureTest, Message) {
    orvane::HttpClient client(quick(1000));
    std::string url = GetParam().url;
    // The port is filled in when the test runs, as it is only known then; 8 is the length of the
    // placeholder with its braces.
    if (const auto pos = url.find("{closed}"); pos != std::string::npos)
        url.replace(pos, 8, std::to_string(closedPort()));
    EXPECT_EQ(get(client, url).error, GetParam().error);
}

// The host, the port and the characters of the target are checked before connecting. The rows with
// a bad character point at port 1 and still expect the character error, not a connection error.
// 70000 is a valid integer but lies above 65535, so its text differs from the one for abc.
INSTANTIATE_TEST_SUITE_P(Cases, FailureTest, testing::Values(
    FailureCase{"EmptyHost", "http:///enum/all", "Host field is empty"},
    FailureCase{"EmptyHostWithPort", "http://:3107/enum/all", "Host field is empty"},
    FailureCase{"PortNotANumber", "http://127.0.0.1:abc/enum/all", "'abc' is not a valid integer value"},
    FailureCase{"PortOutOfRange", "http://127.0.0.1:70000/x", "'70000' is not a valid port number"},
    FailureCase{"Refused", "http://127.0.0.1:{closed}/x", "Connection refused"},
    FailureCase{"BlankInTarget", "http://127.0.0.1:1/a b", "Invalid character in request target"},
    FailureCase{"LineBreakInTarget", "http://127.0.0.1:1/a\r\nX: y", "Invalid character in request target"},
    FailureCase{"BlankInHost", "http://a b:1/x", "Invalid character in host name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClient, HeaderValueWithLineBreakIsRefused) {
    ScriptedServer server;
    orvane::HttpClient client(quick());
    EXPECT_THROW(client.Post(server.base() + "/m/config", "x", "text/xml\r\nX-Evil: 1", "*/*", "Keep-Alive"),
                 orvane::Error);
    // The value is refused before a connection is opened, so no part of the request leaves the
    // client.
    EXPECT_EQ(server.connections(), 0);
}

TEST(HttpClient, ConnectTimesOut) {
    orvane::testing::SilentListener silent;
    // The value set as read time-out also bounds the connect, which this listener leaves
    // unanswered.
    orvane::HttpClient client(quick(300));
    EXPECT_EQ(get(client, "http://127.0.0.1:" + std::to_string(silent.port()) + "/x").error,
              "Connect timed out.");
}

// ---- Cancel from another thread ----

// A server that trickles forever or never answers a connect keeps every per-wait time-out
// satisfied or far away; a cancel from outside must end the request at once all the same.
struct CancelCase {
    const char* name;
    bool silentListener; // else: the answer's head, then one byte every 100 ms, for ever
    friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
};

class CancelTest : public testing::TestWithParam<CancelCase> {};

// Cancels a request running in another thread and expects a prompt end, then checks that the
// client stays cancelled.
TEST_P(CancelTest, EndsTheRequestUnderWayAndEveryLaterOne) {
    ScriptedServer server;
    orvane::testing::SilentListener silent;
    std::string url;
    if (GetParam().silentListener) {
        url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/x";
    } else {
        // At one byte every 100 ms the 100000 body bytes would take close to three hours, so the
        // answer cannot end by itself during the test.
        server.enqueue({Action::drip("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x'),
                                     1, 100ms)});
        url = server.base() + "/x";
    }
    // With a time-out of one minute, an end within the one second allowed below can only come from
    // the cancel.
    orvane::HttpClient client(quick(60000));
    std::promise<Outcome> result;
    // The thread uses client, url and result by reference, so all three have to outlive it; the
    // join below sees to that.
    std::thread requester([&] { result.set_value(get(client, url)); });
    std::future<Outcome> outcome = result.get_future();
    // Gives the thread time to get into its request. An outcome that is ready already would mean
    // that the request failed early and that the cancel proves nothing.
    EXPECT_EQ(outcome.wait_for(300ms), std::future_status::timeout); // still running
    const auto start = std::chrono::steady_clock::now();
    client.Cancel();
    // Waits longer than the limit checked next, so a slow cancel is reported as slow and not as
    // missing.
    ASSERT_EQ(outcome.wait_for(5s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(outcome.get().error, "Cancelled");
    requester.join();
    // The cancel lasts: a request begun afterwards fails with the same text, and the client cannot
    // be used again.
    EXPECT_EQ(get(client, url).error, "Cancelled");
}

INSTANTIATE_TEST_SUITE_P(HttpClient, CancelTest,
                         testing::Values(CancelCase{"TricklingServer", false}, CancelCase{"SilentListener", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClient, CancelBeforeTheFirstRequest) {
    ScriptedServer server;
    orvane::HttpClient client(quick());
    // No request is under way yet, so the cancel has to be remembered until the next one, which
    // then fails without connecting.
    client.Cancel();
    EXPECT_EQ(get(client, server.base() + "/x").error, "Cancelled");
    EXPECT_EQ(server.connections(), 0);
}

} // namespace
