// Name lookups end by the connection's deadline even when the system's lookup hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "HostResolver.h"
#include "orvane/Error.h"

namespace {

using namespace std::chrono_literals;
using orvane::detail::Endpoints;
using orvane::detail::ResolveBefore;
using Clock = std::chrono::steady_clock;

TEST(HostResolver, LiteralAddressesNeedNoLookup)
{
    // Passed as the lookup function, so any call to it fails the test.
    const auto mustNotRun = [](const std::string&, std::uint16_t) -> Endpoints {
        ADD_FAILURE() << "looked up";
        return {};
    };
    for (const char* host : {"127.0.0.1", "::1", "10.1.2.3"}) {
        const Endpoints found = ResolveBefore(host, 3107, Clock::now() + 1s, mustNotRun);
        ASSERT_EQ(found.size(), 1u) << host;
        EXPECT_EQ(found[0].address().to_string(), host);
        EXPECT_EQ(found[0].port(), 3107);
    }
}

TEST(HostResolver, HangingLookupTimesOutAndEndsLaterOnItsOwn)
{
    // Atomic because the lookup runs on another thread than the test.
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    const auto hanging = [&](const std::string&, std::uint16_t) -> Endpoints {
        while (!release)
            std::this_thread::sleep_for(5ms);
        ended = true;
        return {};
    };
    // The deadline is 150 ms away while the lookup would hang until released, so only the time-out
    // can end the call. The 5 s limit below leaves room for a slow machine.
    const auto start = Clock::now();
    try {
        ResolveBefore("camera.invalid", 80, start + 150ms, hanging);
        ADD_FAILURE() << "no time-out";
    } catch (const orvane::Error& e) {
        EXPECT_STREQ(e.what(), "Connect timed out.");
    }
    EXPECT_LT(Clock::now() - start, 5s);
    // The abandoned lookup finishes afterwards without anyone waiting for its answer.
    release = true;
    // The lookup uses the two flags by reference, so the test waits for it to end before they go
    // out of scope. The bound turns a lost thread into a failure instead of an endless wait.
    const auto bound = Clock::now() + 10s;
    while (!ended && Clock::now() < bound)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(ended);
}

TEST(HostResolver, LookupErrorsAndEmptyAnswersAreErrors)
{
    const auto failing = [](const std::string&, std::uint16_t) -> Endpoints { throw orvane::Error("Host not found (authoritative)"); };
    EXPECT_THROW(
        {
            try {
                // The message is checked in the inner catch and the error is thrown again, so that
                // EXPECT_THROW can check its type.
                ResolveBefore("camera.invalid", 80, Clock::now() + 5s, failing);
            } catch (const orvane::Error& e) {
                EXPECT_STREQ(e.what(), "Host not found (authoritative)");
                throw;
            }
        },
        orvane::Error);
    // A lookup that succeeds without any address is reported as an error, so callers do not
    // receive an empty list.
    const auto empty = [](const std::string&, std::uint16_t) { return Endpoints{}; };
    EXPECT_THROW(ResolveBefore("camera.invalid", 80, Clock::now() + 5s, empty), orvane::Error);
}

TEST(HostResolver, SystemLookupFindsLocalhost)
{
    // Without a fourth argument the system's own lookup is used. The answer may be an IPv4 or an
    // IPv6 address, so only loopback is required.
    const Endpoints found = ResolveBefore("localhost", 8080, Clock::now() + 10s);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found[0].address().is_loopback()) << found[0].address().to_string();
    EXPECT_EQ(found[0].port(), 8080);
}

} // namespace
