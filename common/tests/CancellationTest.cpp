// A cancellation ends a search's requests from another thread: a probe that a trickling server
// would hold for minutes ends at once, and requests made after the cancel end at their start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "orvane/Cancellation.h"
#include "orvane/Error.h"
#include "orvane/SourceProbe.h"
#include "orvane/SourceSearch.h"
#include "orvane/sim/SimProcess.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Cancellation, EndsAProbeUnderWayThatTheServerTrickles)
{
    const std::filesystem::path log = std::filesystem::temp_directory_path() /
        ("orvane-cancel-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".log");
    std::filesystem::remove(log);
    // Every scripts list comes a byte a second: without the cancel the probe lasts minutes.
    sim::SimProcess server = sim::SimProcess::withLog(log.string(), {"--fault", "trickle:1000@scripts"});
    Cancellation cancellation;
    auto probe = std::async(std::launch::async, [&] {
        return ProbeScriptsList({server.host(), server.port()}, "", "", "cam-entrance", &cancellation);
    });
    // The server logs the request as it starts its answer.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (readAll(log).find("/cam-entrance/") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(readAll(log).find("/cam-entrance/"), std::string::npos);
    cancellation.cancel();
    ASSERT_EQ(probe.wait_for(10s), std::future_status::ready);
    const ProbeOutcome outcome = probe.get();
    EXPECT_TRUE(outcome.Failed);
    EXPECT_EQ(outcome.Message, "Cancelled");
    EXPECT_TRUE(cancellation.cancelled());
    std::filesystem::remove(log);
}

TEST(Cancellation, RequestsAfterTheCancelEndAtTheirStart)
{
    sim::SimProcess server;
    SearchSettings settings;
    settings.Endpoint = {server.host(), server.port()};
    settings.Cancel = std::make_shared<Cancellation>();
    EXPECT_EQ(FindSources(settings).empty(), false) << "not cancelled: the search runs";
    settings.Cancel->cancel();
    try {
        FindSources(settings);
        FAIL() << "the tree was read";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Cancelled");
    }
    const SourceCheck check = CheckSourceState(settings, true, "cam-entrance");
    EXPECT_EQ(check.State, SourceState::Error);
    EXPECT_EQ(check.Reason, "Cancelled");
    EXPECT_FALSE(check.Realtime.has_value());
}

} // namespace
