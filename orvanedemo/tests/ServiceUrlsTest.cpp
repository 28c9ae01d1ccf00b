/*
 * Checks the exact text of the capture and configuration addresses built for a service. A table of
 * cases runs through one parameterised test, which builds both addresses from the same kind of
 * record, and a separate test covers an empty port and an empty host. service() makes a new record
 * on each call, so a test may change its own.
 */
#include <gtest/gtest.h>

#include "ServiceUrls.h"
#include "orvane/Error.h"

using orvane::demo::BuildCaptureUrl;
using orvane::demo::BuildConfigUrl;

namespace {

struct Case {
    const char* name;
    bool isLeaf;
    bool byMoniker;
    bool extended;
    const char* capture;
    const char* config;
    // googletest finds this by argument-dependent lookup and names the case in a failure instead
    // of dumping its bytes.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// The moniker has both a space and a slash: the expected addresses escape the first and keep the
// second.
TOrvaneService service(bool isLeaf)
{
    return TOrvaneService{"3107", "127.0.0.1", "Orvane.Video/Cameras/Door 1", "cam 1/a", isLeaf};
}

} // namespace

class CaptureAddress : public ::testing::TestWithParam<Case> {};

TEST_P(CaptureAddress, FollowsRowKindAndFlags)
{
    const Case& c = GetParam();
    EXPECT_EQ(BuildCaptureUrl(service(c.isLeaf), c.byMoniker, c.extended), c.capture);
    EXPECT_EQ(BuildConfigUrl(service(c.isLeaf), c.byMoniker, c.extended), c.config);
}

// The extended flag shows only in a leaf's capture address, as ?info or ?jpeg. The last argument
// turns each name into a test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rows, CaptureAddress,
    ::testing::Values(
        Case{"ServiceByName", false, false, true, "http://127.0.0.1:3107/Orvane.Video/Cameras/Door%201/enum",
             "http://127.0.0.1:3107/Orvane.Video/Cameras/Door%201/config"},
        Case{"ServiceByMonikerExtendedOff", false, true, false, "http://127.0.0.1:3107/cam%201/a/enum",
             "http://127.0.0.1:3107/cam%201/a/config"},
        Case{"LeafByNameExtended", true, false, true,
             "http://127.0.0.1:3107/Orvane.Video/Cameras/Door%201/video?info",
             "http://127.0.0.1:3107/Orvane.Video/Cameras/Door%201/config"},
        Case{"LeafByNamePlain", true, false, false,
             "http://127.0.0.1:3107/Orvane.Video/Cameras/Door%201/video?jpeg",
             "http://127.0.0.1:3107/Orvane.Video/Cameras/Door%201/config"},
        Case{"LeafByMonikerExtended", true, true, true, "http://127.0.0.1:3107/cam%201/a/video?info",
             "http://127.0.0.1:3107/cam%201/a/config"},
        Case{"LeafByMonikerPlain", true, true, false, "http://127.0.0.1:3107/cam%201/a/video?jpeg",
             "http://127.0.0.1:3107/cam%201/a/config"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureAddress, EmptyPortLeavesNoColonAndEmptyHostFails)
{
    TOrvaneService s = service(true);
    s.Port.clear();
    EXPECT_EQ(BuildCaptureUrl(s, true, false), "http://127.0.0.1/cam%201/a/video?jpeg");
    s.Host.clear();
    EXPECT_THROW(BuildCaptureUrl(s, true, false), orvane::Error);
}
