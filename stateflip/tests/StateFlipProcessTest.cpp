/*
 * Runs the built program as a separate process against a scripted local server and compares its
 * console output, and in several tests the raw requests, with exact expected text. Each test
 * queues the server's replies in the order the program will ask: object tree first, then GET and
 * POST for each matching sensor. Small builders create the tree, the requests and the first
 * console line, so the expectations follow the test data and the server's port. Parameterised
 * suites cover wrong parameters, sensor answers and tree answers.
 */
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "RunStateFlip.h"

#include "support/ScriptedServer.h"

namespace {

using orvane::testing::Action;
using orvane::testing::httpAnswer;
using orvane::testing::ScriptedServer;

// The comparison is byte for byte, so header order, spacing and the closing blank line all count.
std::string getRequest(const ScriptedServer& server, const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + server.portText() +
           "\r\nAuthorization: Basic Og==\r\n\r\n";
}

// Unlike the GET, the POST is expected as HTTP/1.0 with an explicit keep-alive header.
// Content-Length is computed from the body, so it fits whichever configuration is passed.
std::string postRequest(const ScriptedServer& server, const std::string& target, const std::string& body) {
    return "POST " + target + " HTTP/1.0\r\nConnection: Keep-Alive\r\nContent-Type: text/xml\r\n"
           "Content-Length: " + std::to_string(body.size()) + "\r\nHost: 127.0.0.1:" + server.portText() +
           "\r\nAccept: */*\r\nAuthorization: Basic Og==\r\n\r\n" + body;
}

// Takes pairs of moniker and description and writes one grandchild for each, in the given order.
// The texts are inserted without escaping, so they must not contain markup characters.
std::string tree(const std::vector<std::pair<std::string, std::string>>& sources) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<site>\n  <name>Test</name>\n  <servers>\n"
                      "    <service><clsid>Orvane.Sensors</clsid><moniker>svc</moniker>"
                      "<description>Sensors</description><children><child><moniker>grp</moniker>"
                      "<description>Doors</description><grandchildren>\n";
    for (const auto& [moniker, description] : sources)
        xml += "      <grandchild><moniker>" + moniker + "</moniker><description>" + description +
               "</description><videosignal>false</videosignal></grandchild>\n";
    xml += "    </grandchildren></child></children></service>\n  </servers>\n</site>\n";
    return xml;
}

// The two configurations differ in the state text alone. Comparing a posted body with the other
// constant therefore also proves that the remaining bytes were left as they were.
const std::string kConfig = "<config><state type=\"bool\">true</state><name lang=\"en\">Door</name></config>";
const std::string kConfigOff = "<config><state type=\"bool\">false</state><name lang=\"en\">Door</name></config>";
const std::string kUsage = "StateFlip.exe [IP-address] [Port] [SensorName] [0/1]\n";

// The size is that of the XML body in bytes, without the HTTP headers. The wording has to equal
// the program's output letter for letter.
std::string treeLine(const std::string& xml) {
    return "Connecting to server ...Done! " + std::to_string(xml.size()) + " bytes recived.\n";
}

TEST(StateFlip, SwitchesTheMatchingSensor) {
    ScriptedServer server;
    // "DOOR" must match the parameter "Door", while "Window" must cause no request. The moniker
    // holds a space and a slash to exercise the escaping: they become %20 and %2F, so the moniker
    // stays one path segment.
    const std::string xml = tree({{"cam 1/a", "DOOR"}, {"other", "Window"}});
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", xml, {"Content-Type: text/xml; charset=utf-8"}))});
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", kConfig))});
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "<ok/>"))});

    EXPECT_EQ(runStateFlip({"127.0.0.1", server.portText(), "Door", "1"}),
              treeLine(xml) + "Connecting to sensor GET ... OK.\nConnecting to sensor POST ... OK.\n");
    // The digit 1 turns the state from true to false, hence kConfigOff as the posted body.
    const std::vector<std::string> expected = {
        getRequest(server, "/enum/all"),
        getRequest(server, "/cam%201%2Fa/config"),
        postRequest(server, "/cam%201%2Fa/config", kConfigOff),
    };
    EXPECT_EQ(server.requests(), expected);
    EXPECT_EQ(server.connections(), 3); // a client, and so a connection, per request
}

// Proves that the walk does not stop at the first match and that m2 is skipped when the name is
// given in Latin letters.
TEST(StateFlip, EveryMatchInDocumentOrderAndOnlyAsciiFolded) {
    ScriptedServer server;
    // "Дверь" / "дверь": only ASCII letters are folded, so the lower-case name does not match.
    const std::string xml = tree({{"m1", "Door"}, {"m2", "\xD0\x94\xD0\xB2\xD0\xB5\xD1\x80\xD1\x8C"},
                                  {"m3", "door"}});
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", xml))});
    // Two matches, m1 and m3, each need one reply for the GET and one for the POST.
    for (int i = 0; i < 2; ++i) {
        server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", kConfigOff))});
        server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "<ok/>"))});
    }
    const std::string ok = "Connecting to sensor GET ... OK.\nConnecting to sensor POST ... OK.\n";
    // The digit 0 writes "true", so the sensors start from kConfigOff and kConfig is expected
    // back.
    EXPECT_EQ(runStateFlip({"127.0.0.1", server.portText(), "DOOR", "0"}), treeLine(xml) + ok + ok);
    const auto requests = server.requests();
    // One tree request plus two for each of the two matches. ASSERT stops the test here, since the
    // index accesses below need these elements.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[1], getRequest(server, "/m1/config"));
    EXPECT_EQ(requests[2], postRequest(server, "/m1/config", kConfig));
    EXPECT_EQ(requests[3], getRequest(server, "/m3/config"));

    // The command line arrives as UTF-8 and is matched in the code page.
    ScriptedServer cyrillic;
    cyrillic.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", xml))});
    // A document without a state element ends the run after the GET, so this part needs two
    // replies and can concentrate on which sensor was chosen.
    cyrillic.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "<none/>"))});
    EXPECT_EQ(runStateFlip({"127.0.0.1", cyrillic.portText(), "\xD0\x94\xD0\xB2\xD0\xB5\xD1\x80\xD1\x8C", "1"}),
              treeLine(xml) + "Connecting to sensor GET ... OK.\n");
    // at() throws if the sensor request never came, where [] would read past the end.
    EXPECT_EQ(cyrillic.requests().at(1), getRequest(cyrillic, "/m2/config"));
}

// The name also becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores only.
struct UsageCase {
    const char* name;
    std::vector<std::string> parameters;
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class UsageTest : public testing::TestWithParam<UsageCase> {};

// No server is started: the parameters are rejected before the program connects. Comparing the
// whole output also shows that nothing is printed besides the usage line.
TEST_P(UsageTest, PrintsUsageLine) {
    EXPECT_EQ(runStateFlip(GetParam().parameters), kUsage);
}

// The first three cases have a wrong number of parameters; the others have four, with a last one
// that is not exactly "0" or "1".
INSTANTIATE_TEST_SUITE_P(Cases, UsageTest, testing::Values(
    UsageCase{"None", {}},
    UsageCase{"Three", {"127.0.0.1", "3107", "Door"}},
    UsageCase{"Five", {"127.0.0.1", "3107", "Door", "1", "x"}},
    UsageCase{"DigitTwo", {"127.0.0.1", "3107", "Door", "2"}},
    UsageCase{"DoubleZero", {"127.0.0.1", "3107", "Door", "00"}},
    UsageCase{"BlankOne", {"127.0.0.1", "3107", "Door", " 1"}},
    UsageCase{"Word", {"127.0.0.1", "3107", "Door", "true"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One source "Door" (moniker "m"); each case scripts the answers after the object tree.
struct FlowCase {
    const char* name;
    // Replies in request order: the configuration read first, then the answer to the write if one
    // is expected.
    std::vector<orvane::testing::Reply> afterTree;
    // What follows the tree line, which the test itself puts in front.
    std::string consoleAfterTree;
    // Shows whether a POST was sent: 2 means tree and GET, 3 means that the write followed.
    std::size_t requests; // the tree request included
    friend void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }
};

class FlowTest : public testing::TestWithParam<FlowCase> {};

// The parameter "door" matches the description "Door", so the sensor is reached in each case and
// the scripted replies alone decide the outcome.
TEST_P(FlowTest, ConsoleAndRequests) {
    ScriptedServer server;
    const std::string xml = tree({{"m", "Door"}});
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", xml))});
    for (const auto& reply : GetParam().afterTree)
        server.enqueue(reply);
    EXPECT_EQ(runStateFlip({"127.0.0.1", server.portText(), "door", "1"}),
              treeLine(xml) + GetParam().consoleAfterTree);
    EXPECT_EQ(server.requests().size(), GetParam().requests);
}

// The cases separate failures that stop the write from those that do not. A wrong content type on
// the read still leads to a POST, while an error status, a cut-off body or a missing state element
// ends after the GET. In the cut-off case the header promises 500 bytes, but the connection closes
// after the much shorter kConfig; posting that part would replace the sensor's full configuration.
INSTANTIATE_TEST_SUITE_P(Cases, FlowTest, testing::Values(
    FlowCase{"ReadNotXmlStillPosts",
             {{Action::send(httpAnswer("HTTP/1.1 200 OK", kConfig, {"Content-Type: text/html"}))},
              {Action::send(httpAnswer("HTTP/1.1 200 OK", "<ok/>"))}},
             "Connecting to sensor GET ... FAIL!\nConnecting to sensor POST ... OK.\n", 3},
    FlowCase{"NoStateElement", {{Action::send(httpAnswer("HTTP/1.1 200 OK", "<config/>"))}},
             "Connecting to sensor GET ... OK.\n", 2},
    FlowCase{"ReadCutOffGivesNoWrite",
             {{Action::send("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 500\r\n\r\n" + kConfig),
               Action::close()}},
             "Connecting to sensor GET ... Failed! Connection closed before the response was complete\n", 2},
    FlowCase{"ReadErrorStatus", {{Action::send(httpAnswer("HTTP/1.1 404 Not Found", kConfig))}},
             "Connecting to sensor GET ... Failed! HTTP/1.1 404 Not Found\n", 2},
    FlowCase{"WriteNotXml",
             {{Action::send(httpAnswer("HTTP/1.1 200 OK", kConfig))},
              {Action::send(httpAnswer("HTTP/1.1 200 OK", "done", {"Content-Type: text/plain"}))}},
             "Connecting to sensor GET ... OK.\nConnecting to sensor POST ... FAIL!\n", 3},
    FlowCase{"WriteFails",
             {{Action::send(httpAnswer("HTTP/1.1 200 OK", kConfig))},
              {Action::send(httpAnswer("HTTP/1.1 500 Internal Server Error", ""))}},
             "Connecting to sensor GET ... OK.\nConnecting to sensor POST ... Failed! HTTP/1.1 500 Internal Server Error\n",
             3}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer is the complete HTTP response to the tree request, and the console text is the
// program's whole output.
struct TreeCase {
    const char* name;
    std::string answer;
    std::string console;
    friend void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }
};

class TreeTest : public testing::TestWithParam<TreeCase> {};

// The single request proves that no sensor was contacted after a tree that could not be used.
TEST_P(TreeTest, Console) {
    ScriptedServer server;
    server.enqueue({Action::send(GetParam().answer)});
    EXPECT_EQ(runStateFlip({"127.0.0.1", server.portText(), "Door", "1"}), GetParam().console);
    EXPECT_EQ(server.requests().size(), 1u);
}

// The byte counts are body lengths: "<site/>" has 7, "<site><servers>" has 15. Malformed and
// MixedDescription print "Done!" first, because the download succeeded and the error arises only
// when the tree is parsed or walked; an error status fails on the connecting line itself.
INSTANTIATE_TEST_SUITE_P(Cases, TreeTest, testing::Values(
    TreeCase{"ErrorStatus", httpAnswer("HTTP/1.1 404 Not Found", "x"),
             "Connecting to server ...Failed! HTTP/1.1 404 Not Found\n"},
    TreeCase{"NotXml", httpAnswer("HTTP/1.1 200 OK", "<site/>", {"Content-Type: text/html"}),
             "Connecting to server ...Done! 7 bytes recived.\n"},
    TreeCase{"Malformed", httpAnswer("HTTP/1.1 200 OK", "<site><servers>"),
             "Connecting to server ...Done! 15 bytes recived.\nFailed! Line 1: Premature end of data in tag servers line 1\n"},
    TreeCase{"MixedDescription",
             httpAnswer("HTTP/1.1 200 OK", "<s><grandchild><description>a<b/></description></grandchild></s>"),
             "Connecting to server ...Done! 64 bytes recived.\nFailed! Element does not contain a single text node\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers failures that occur before any HTTP answer exists, so no ScriptedServer is used.
TEST(StateFlip, ServerUnreachable) {
    std::uint16_t port;
    {
        boost::asio::io_context ioc;
        // Port 0 lets the system choose a free port. The acceptor is destroyed at the end of the
        // block, which leaves a port number where nobody listens, and the connection is refused.
        boost::asio::ip::tcp::acceptor acceptor(
            ioc, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
        // Has to be read while the acceptor is still open.
        port = acceptor.local_endpoint().port();
    }
    EXPECT_EQ(runStateFlip({"127.0.0.1", std::to_string(port), "Door", "1"}),
              "Connecting to server ...Failed! Connection refused\n");
    EXPECT_EQ(runStateFlip({"", "3107", "Door", "1"}), "Connecting to server ...Failed! Host field is empty\n");
    // The port arrives as text and is checked when the URL is built, so the message completes the
    // connecting line although no connection was tried.
    EXPECT_EQ(runStateFlip({"127.0.0.1", "x1", "Door", "1"}),
              "Connecting to server ...Failed! 'x1' is not a valid integer value\n");
}

} // namespace
