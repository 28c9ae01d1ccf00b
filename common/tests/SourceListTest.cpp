// The source search against peers: the wall's playable list over one scripted connection, and
// the VideoServer facade's jobs against orvane-sim.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "orvane/CodePage.h"
#include "orvane/Error.h"
#include "orvane/HttpClient.h"
#include "orvane/PlayableSources.h"
#include "orvane/VideoServer.h"
#include "orvane/sim/SimProcess.h"
#include "support/ScriptedServer.h"

using namespace orvane;
using orvane::testing::Action;
using orvane::testing::httpAnswer;
using orvane::testing::ScriptedServer;

namespace {

const std::string kSite = ORVANE_TEST_DATA "/sim_site.xml";

// The texts go in unescaped, so they must already be valid XML content.
std::string grandchild(const std::string& moniker, const std::string& description, const char* signal = "true")
{
    return "<grandchild><moniker>" + moniker + "</moniker><description>" + description + "</description>" +
           "<videosignal>" + signal + "</videosignal></grandchild>";
}

// Takes ready markup for the children of "scripts", not plain names.
std::string scripts(const std::string& names)
{
    return httpAnswer("HTTP/1.1 200 OK", "<object><scripts>" + names + "</scripts></object>");
}

TEST(PlayableSources, OneConnectionTheWallsRulesAndTheDisplayNameOrder)
{
    // Replies are handed out in request order whatever the path, so the queue below must follow
    // the order of the sources in the first answer, leaving out those that are not probed.
    ScriptedServer server;
    server.enqueue({Action::send(httpAnswer(
        "HTTP/1.1 200 OK",
        "<servers><s><description>Site</description><children><c><grandchildren>" + grandchild("c10", "Camera 10") +
            grandchild("c2", "camera 2") + grandchild("dark", "Dark", "false") + grandchild("arc", "Archive") +
            grandchild("locked", "Locked") + grandchild("down", "Down") + grandchild("bad", "Garbled") +
            "<grandchild><description>No moniker</description></grandchild>" +
            "</grandchildren></c></children></s></servers>"))});
    server.enqueue({Action::send(scripts("<s name='video'/>"))});                            // c10
    server.enqueue({Action::send(scripts("<s name='video'/>"))});                            // c2
    server.enqueue({Action::send(scripts("<s name='video'/><s name='ranges'/>"))});          // arc
    // A 401 keeps the source in the list and marks it as needing a login. The 500 and the cut-off
    // XML after it drop their sources without failing the read.
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 401 Unauthorized", "", {"WWW-Authenticate: Basic"}))});
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 500 Internal Server Error", ""))});     // down
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "<object><scripts>"))});      // bad

    RequestSettings settings;
    // Keeps a missing answer from hanging the test: the read gives up after five seconds.
    settings.ReadTimeoutMs = 5000;
    HttpClient client(settings);
    const auto sources = ListPlayableSources(client, {"127.0.0.1", server.portText()});
    std::vector<std::string> listed;
    for (const PlayableSource& source : sources)
        listed.push_back(source.Name + (source.NeedsLogin ? " (login)" : ""));
    // The server named Camera 10 first, so this order comes from the sort, where 2 precedes 10.
    // Archive is absent because its scripts include ranges. The names join the descriptions on the
    // path with a backslash.
    EXPECT_EQ(listed, (std::vector<std::string>{"Site\\camera 2", "Site\\Camera 10", "Site\\Locked (login)"}));
    EXPECT_EQ(sources.front().Moniker, "c2");

    // No probe for a source without a signal or a moniker; everything over one connection.
    const auto requests = server.requests();
    // One list request and six probes: c10, c2, arc, locked, down and bad. ASSERT stops here on a
    // mismatch, because the lines below index into the vector.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[0].rfind("GET /enum/all ", 0), 0u) << requests[0];
    // Index 3 is arc, after the list, c10 and c2. Searching backwards from position 0 can match
    // only at the start, which makes rfind a prefix test.
    EXPECT_EQ(requests[3].rfind("GET /arc/ ", 0), 0u) << requests[3];
    EXPECT_EQ(server.connections(), 1);
}

TEST(PlayableSources, AProbeWithoutAnAnswerFailsTheWholeRead)
{
    ScriptedServer server;
    server.enqueue({Action::send(httpAnswer("HTTP/1.1 200 OK", "<s><grandchildren>" + grandchild("c", "C") +
                                                                   "</grandchildren></s>"))});
    // The probe's request is read, and then the stream ends without a status line.
    server.enqueue({Action::close()});
    RequestSettings settings;
    settings.ReadTimeoutMs = 5000;
    HttpClient client(settings);
    try {
        ListPlayableSources(client, {"127.0.0.1", server.portText()});
        FAIL() << "no error";
    } catch (const HttpStatusError& e) {
        // A status error would mean that the peer had answered. Here it did not, so the read has
        // to fail with another kind of Error instead of skipping the source.
        FAIL() << "a refusal: " << e.what();
    } catch (const Error&) {
    }
}

class Facade : public ::testing::Test {
protected:
    sim::SimProcess sim{{"--site", kSite}};
    // Declared after sim because it needs the simulator's host and port. Members are destroyed in
    // reverse order, so the facade goes before the process it talks to.
    VideoServer server{SearchSettings{{sim.host(), sim.port()}, "", "", 10000}};
};

TEST_F(Facade, ListsEverySourceWithItsStateAndReasonInDisplayNameOrder)
{
    std::vector<std::string> listed;
    for (const SourceStatus& source : server.listSources()) {
        std::string line = fromAnsi(source.Name) + "=" + StateText(source.State);
        // The reason is cut to 28 bytes to keep the table short: "HTTP/1.1 500 Internal Server
        // Error" becomes "HTTP/1.1 500 Internal Server".
        if (!source.Reason.empty())
            line += " (" + fromAnsi(source.Reason).substr(0, 28) + ")";
        listed.push_back(line);
    }
    // Unlike the playable list, this one keeps sources that failed or have no signal, with the
    // cause in the reason. Latin names come before the Cyrillic one.
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "Video\\Cameras\\camera 2=Realtime",
                          "Video\\Cameras\\Camera 10=Realtime",
                          "Video\\Cameras\\Door=Not video source",
                          "Video\\Cameras\\Gate=No signal (" + std::string(kNoSignalReason).substr(0, 28) + ")",
                          "Video\\Cameras\\Roof=Error (HTTP/1.1 500 Internal Server)",
                          "Video\\Cameras\\Yard=Archive",
                          "Video\\Cameras\\Склад=Error (401 Unauthorized: the source)",
                      }));
}

TEST_F(Facade, FetchesLiveAndArchiveFramesAndRanges)
{
    const std::string live = server.liveFrame("cam-2");
    ASSERT_GE(live.size(), 2u);
    // A JPEG image opens with these two bytes.
    EXPECT_EQ(live.substr(0, 2), "\xFF\xD8");
    EXPECT_THROW(server.liveFrame("sensor-door"), HttpStatusError); // no "video" script: 404

    // The last days hold recordings whatever the machine's time zone.
    using namespace std::chrono;
    const std::int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The window runs from three days back to one day ahead; 86400000 is 24 * 60 * 60 * 1000
    // milliseconds.
    const auto ranges = server.listRanges("cam-arch", now - 3 * 86400000LL, now + 86400000LL);
    ASSERT_FALSE(ranges.empty());
    EXPECT_LE(ranges.front().BeginMs, ranges.front().EndMs);
    // The start of a reported range is a moment known to have a recording, so a frame must exist
    // there.
    const std::string frame = server.archiveFrame("cam-arch", ranges.front().BeginMs, 1);
    EXPECT_EQ(frame.substr(0, 2), "\xFF\xD8");
    EXPECT_THROW(server.listRanges("cam-2", 0, 1), HttpStatusError); // no archive: 404
}

TEST_F(Facade, SwitchesEverySensorOfTheNameAndNoOther)
{
    // The name matches without regard to case, and the result is the number of sensors switched.
    EXPECT_EQ(server.switchSensor("DOOR", false), 1);
    RequestSettings settings;
    // A separate client reads the state from the simulator itself, so the check does not rest on
    // the facade's own word.
    HttpClient client(settings);
    const ServerResponse config = client.Get("http://" + sim.host() + ":" + sim.port() + "/sensor-door/config");
    EXPECT_NE(config.Body.find(">false</state>"), std::string::npos) << config.Body;
    // A name that matches nothing gives zero, not an error.
    EXPECT_EQ(server.switchSensor("Nothing of this name", true), 0);
    // A camera's configuration has no state value: nothing is posted, and the caller hears why.
    EXPECT_THROW(server.switchSensor("Yard", true), Error);
}

} // namespace
