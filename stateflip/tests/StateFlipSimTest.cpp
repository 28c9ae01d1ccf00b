// StateFlip end to end against the simulated server.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "RunStateFlip.h"

#include "orvane/HttpClient.h"
#include "orvane/sim/SimProcess.h"

namespace {

// Runs the console program against a simulated server and compares its whole output with the
// expected text. Two tests then read the sensor's configuration back over HTTP, so a switch counts
// only if the server kept it. GoogleTest builds a new fixture for each test, so an edit made in
// one does not reach the next.
class StateFlipSim : public testing::Test {
protected:
    orvane::sim::SimProcess sim{{"--site", STATEFLIP_TEST_DATA "/site.xml"}};

    std::string base() const { return "http://" + sim.host() + ":" + sim.port(); }

    std::string get(const std::string& path) {
        orvane::HttpClient client(orvane::RequestSettings{});
        return client.Get(base() + path).Body;
    }

    // Fetches the tree itself to get the byte count, so the expected line follows the site file;
    // it matches only while both fetches return the same length.
    std::string treeLine() {
        return "Connecting to server ...Done! " + std::to_string(get("/enum/all").size()) + " bytes recived.\n";
    }
};

TEST_F(StateFlipSim, SwitchesOffAndTheServerKeepsTheEdit) {
    EXPECT_EQ(runStateFlip({sim.host(), sim.port(), "Door", "1"}),
              treeLine() + "Connecting to sensor GET ... OK.\nConnecting to sensor POST ... OK.\n");
    // %20 is a space and %2F a slash, so the path names the one segment "door 1/a", although the
    // program was given "Door". Argument "1" leaves the state false.
    EXPECT_EQ(get("/door%201%2Fa/config"),
              "<config><state type=\"bool\">false</state><name lang=\"en\">Door</name></config>");
}

TEST_F(StateFlipSim, ValueWrittenAgainBehindAFurtherAttribute) {
    EXPECT_EQ(runStateFlip({sim.host(), sim.port(), "gate", "0"}),
              treeLine() + "Connecting to sensor GET ... OK.\nConnecting to sensor POST ... OK.\n");
    // Argument "0" leaves the state true, and the id attribute after type must survive the edit.
    EXPECT_EQ(get("/gate/config"), "<config><state type=\"bool\" id=\"7\">true</state></config>");
}

TEST_F(StateFlipSim, DroppedReadWritesNothing) {
    // The exact match also rules out a POST line after the failed GET.
    EXPECT_EQ(runStateFlip({sim.host(), sim.port(), "cut door", "1"}),
              treeLine() + "Connecting to sensor GET ... Failed! Connection closed before the response was complete\n");
}

} // namespace
