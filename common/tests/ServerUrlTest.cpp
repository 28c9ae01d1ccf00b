/*
 * Checks how request addresses are put together and how a response's content type is classified.
 * Two table suites feed one row at a time into BuildObjectUrl and into the pair IsXmlResponse and
 * IsJpegResponse, while plain tests cover WireUrl, BuildServerUrl and the empty host. Addresses
 * are compared as whole strings, so a change in escaping, port handling or slashes breaks a row.
 */
#include "orvane/ContentType.h"
#include "orvane/Error.h"
#include "orvane/ServerUrl.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    // Also becomes the suffix of the test's name, so it has to be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    friend void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }
    orvane::ServerEndpoint endpoint;
    std::string id;
    std::string tail;
    std::string url;
};

class ObjectUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(ObjectUrlTest, Builds) {
    const UrlCase& c = GetParam();
    EXPECT_EQ(orvane::BuildObjectUrl(c.endpoint, c.id, c.tail), c.url);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectUrlTest, testing::Values(
    UrlCase{"WithPort", {"127.0.0.1", "3107"}, "cam%201%2Fa", "/config",
            "http://127.0.0.1:3107/cam%201%2Fa/config"},
    UrlCase{"Port80Kept", {"host", "80"}, "m", "/video?jpeg", "http://host:80/m/video?jpeg"},
    UrlCase{"NoPort", {"host", ""}, "m", "/", "http://host/m/"},
    UrlCase{"EmptyId", {"h", "1"}, "", "/config", "http://h:1//config"},
    UrlCase{"PortUnchecked", {"h", "x y"}, "m", "", "http://h:x y/m"},
    UrlCase{"TailUnchanged", {"h", "1"}, "m", "/ranges?begin=-5&end=7&interval=60000",
            "http://h:1/m/ranges?begin=-5&end=7&interval=60000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerUrl, WireUrlTurnsOnlyBackslashesIntoSlashes) {
    EXPECT_EQ(orvane::WireUrl("http://h:1/cams\\stairs/config"), "http://h:1/cams/stairs/config");
    // An escaped backslash, %5C, is not a backslash character and has to survive.
    EXPECT_EQ(orvane::WireUrl("http://h:1/a%5Cb%2F%20c/video?jpeg"), "http://h:1/a%5Cb%2F%20c/video?jpeg");
    EXPECT_EQ(orvane::WireUrl(""), "");
}

TEST(ServerUrl, ServerPath) {
    EXPECT_EQ(orvane::BuildServerUrl({"127.0.0.1", "3107"}, "/enum/all"),
              "http://127.0.0.1:3107/enum/all");
    EXPECT_EQ(orvane::BuildServerUrl({"srv", ""}, "/enum/all"), "http://srv/enum/all");
}

TEST(ServerUrl, EmptyHostFails) {
    for (const auto& port : {"", "3107"}) {
        try {
            // The host is checked with and without a port, before an address is returned.
            orvane::BuildServerUrl({"", port}, "/enum/all");
            FAIL() << "no error";
        } catch (const orvane::Error& e) {
            EXPECT_STREQ(e.what(), "Host field is empty");
        }
        EXPECT_THROW(orvane::BuildObjectUrl({"", port}, "m", "/config"), orvane::Error);
    }
}

struct ContentTypeCase {
    const char* value;
    friend void PrintTo(const ContentTypeCase& c, std::ostream* os) { *os << c.value; }
    bool xml;
    bool jpeg;
};

class ContentTypeTest : public testing::TestWithParam<ContentTypeCase> {};

TEST_P(ContentTypeTest, Tests) {
    EXPECT_EQ(orvane::IsXmlResponse(GetParam().value), GetParam().xml);
    EXPECT_EQ(orvane::IsJpegResponse(GetParam().value), GetParam().jpeg);
}

// The match is case-sensitive and not tied to the start of the value: the multipart row satisfies
// both tests because "text/xml" and "jpeg" occur in its parameter. Tests are named by index
// because the values hold characters that a test name may not.
INSTANTIATE_TEST_SUITE_P(Cases, ContentTypeTest, testing::Values(
    ContentTypeCase{"text/xml", true, false},
    ContentTypeCase{"text/xml; charset=utf-8", true, false},
    ContentTypeCase{"text/xml; charset=windows-1251", true, false},
    ContentTypeCase{"TEXT/XML", false, false},
    ContentTypeCase{"Text/Xml", false, false},
    ContentTypeCase{"application/xml", false, false},
    ContentTypeCase{"image/jpeg", false, true},
    ContentTypeCase{"image/JPEG", false, false},
    ContentTypeCase{"multipart/x-mixed-replace; x=text/xml jpeg", true, true},
    ContentTypeCase{"", false, false}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
