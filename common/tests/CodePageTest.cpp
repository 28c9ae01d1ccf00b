/*
 * Checks the conversion between UTF-8 and Windows-1251 in both directions. A table of cases covers
 * toAnsi(), including characters without a counterpart and malformed input, and two plain tests
 * cover fromAnsi() and the round trip.
 */
#include "orvane/CodePage.h"

#include <gtest/gtest.h>

namespace {

struct ToAnsiCase {
    const char* name;
    friend void PrintTo(const ToAnsiCase& c, std::ostream* os) { *os << c.name; }
    std::string utf8;
    std::string ansi;
};

class ToAnsiTest : public testing::TestWithParam<ToAnsiCase> {};

TEST_P(ToAnsiTest, Converts) {
    EXPECT_EQ(orvane::toAnsi(GetParam().utf8), GetParam().ansi);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToAnsiTest, testing::Values(
    ToAnsiCase{"Empty", "", ""},
    ToAnsiCase{"Ascii", "Door 1/a\\b", "Door 1/a\\b"},
    ToAnsiCase{"Cyrillic", "\xD0\x94\xD0\xB2\xD0\xB5\xD1\x80\xD1\x8C", "\xC4\xE2\xE5\xF0\xFC"},
    ToAnsiCase{"YoAndEuro", "\xD0\x81\xD1\x91\xE2\x82\xAC", "\xA8\xB8\x88"},
    ToAnsiCase{"NbspAndNumero", "\xC2\xA0\xE2\x84\x96", "\xA0\xB9"},
    ToAnsiCase{"C1ControlKept", "\xC2\x98", "\x98"},
    ToAnsiCase{"OtherC1Unmappable", "\xC2\x81", "?"},
    ToAnsiCase{"LatinUnmappable", "caf\xC3\xA9", "caf?"},
    ToAnsiCase{"CjkIsOneMark", "\xE4\xB8\xAD", "?"},
    ToAnsiCase{"AstralIsOneMark", "\xF0\x9F\x98\x80!", "?!"},
    ToAnsiCase{"LoneContinuation", "a\x80z", "a?z"},
    ToAnsiCase{"TruncatedSequence", "\xD0", "?"},
    ToAnsiCase{"BrokenSequence", "\xE2\x82z", "??z"},
    ToAnsiCase{"Overlong", "\xC0\xAF", "??"},
    ToAnsiCase{"Surrogate", "\xED\xA0\x80", "???"},
    ToAnsiCase{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // This holds only if fromAnsi() gives every byte a character of its own, including 0x98, which
    // maps to U+0098.
    EXPECT_EQ(orvane::toAnsi(orvane::fromAnsi(all)), all);
}

TEST(CodePage, FromAnsiKnownBytes) {
    EXPECT_EQ(orvane::fromAnsi("\xC4\xE2\xE5\xF0\xFC"), "\xD0\x94\xD0\xB2\xD0\xB5\xD1\x80\xD1\x8C");
    EXPECT_EQ(orvane::fromAnsi("\x98"), "\xC2\x98");
    EXPECT_EQ(orvane::fromAnsi("\x88\xB9"), "\xE2\x82\xAC\xE2\x84\x96");
}

} // namespace
