/*
 * Checks the two ways of percent-escaping an object's name for a URL. Each case holds one input
 * and both expected results, which differ only in the slash: EscapeObjectId() escapes it,
 * EscapeObjectPath() keeps it.
 */
#include "orvane/Escape.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char* name;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
    std::string in;
    std::string id;
    std::string path;
};

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, BothForms) {
    EXPECT_EQ(orvane::EscapeObjectId(GetParam().in), GetParam().id);
    EXPECT_EQ(orvane::EscapeObjectPath(GetParam().in), GetParam().path);
}

// Input is escaped byte by byte, so C4 E2 becomes "%C4%E2". The NulAndDel case shows the limits:
// byte 0 is escaped, 0x7F is not. Its length is given explicitly because of the zero byte.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeTest, testing::Values(
    EscapeCase{"Empty", "", "", ""},
    EscapeCase{"Slash", "a/b", "a%2Fb", "a/b"},
    EscapeCase{"Percent", "50%", "50%25", "50%25"},
    EscapeCase{"PlusBlank", "x+y z", "x%2By%20z", "x%2By%20z"},
    EscapeCase{"HashStarAngles", "#*<>", "%23%2A%3C%3E", "%23%2A%3C%3E"},
    EscapeCase{"HighByte", "\xC0", "%C0", "%C0"},
    EscapeCase{"Tab", "a\tb", "a%09b", "a%09b"},
    EscapeCase{"NulAndDel", std::string("\0\x7F", 2), "%00\x7F", "%00\x7F"},
    EscapeCase{"KeptPunctuation", "?&=:@.\\~\"'", "?&=:@.\\~\"'", "?&=:@.\\~\"'"},
    EscapeCase{"MonikerWithSlash", "cam 1/a", "cam%201%2Fa", "cam%201/a"},
    EscapeCase{"Cyrillic", "\xC4\xE2", "%C4%E2", "%C4%E2"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
