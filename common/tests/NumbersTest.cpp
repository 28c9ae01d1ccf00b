/*
 * Checks that StrToInt and StrToInt64 accept plain decimal text with an optional sign and reject
 * everything else. Good and bad texts come from two tables; the limits of the 64-bit range have a
 * test of their own.
 */
#include "orvane/Error.h"
#include "orvane/Numbers.h"

#include <gtest/gtest.h>

namespace {

struct GoodCase {
    std::string text;
    std::int64_t value;
    friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.text; }
};

class StrToIntGood : public testing::TestWithParam<GoodCase> {};

// Both functions share one table because its values fit into 32 bits, including the two limits.
TEST_P(StrToIntGood, Parses) {
    EXPECT_EQ(orvane::StrToInt(GetParam().text), GetParam().value);
    EXPECT_EQ(orvane::StrToInt64(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrToIntGood, testing::Values(
    GoodCase{"0", 0}, GoodCase{"3107", 3107}, GoodCase{"+80", 80}, GoodCase{"-5", -5},
    GoodCase{"007", 7}, GoodCase{"2147483647", 2147483647},
    GoodCase{"-2147483648", -2147483648LL}),
    [](const auto& info) { return std::to_string(info.index); });

class StrToIntBad : public testing::TestWithParam<std::string> {};

// The message has to quote the text unchanged, so an empty one gives two quotes with nothing
// between them.
TEST_P(StrToIntBad, FailsNamingTheText) {
    try {
        orvane::StrToInt(GetParam());
        FAIL() << "no error";
    } catch (const orvane::Error& e) {
        EXPECT_EQ(std::string(e.what()), "'" + GetParam() + "' is not a valid integer value");
    }
}

// Blanks, prefixes and fractions are refused, and so is the first value beyond each 32-bit limit.
INSTANTIATE_TEST_SUITE_P(Cases, StrToIntBad, testing::Values(
    "abc", "", "-", "+", " 1", "1 ", "12a", "0x10", "$10", "2147483648", "-2147483649",
    "1.5", "--1", "99999999999999999999"),
    [](const auto& info) { return std::to_string(info.index); });

TEST(StrToInt64, Range) {
    EXPECT_EQ(orvane::StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(orvane::StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_THROW(orvane::StrToInt64("9223372036854775808"), orvane::Error);
    EXPECT_THROW(orvane::StrToInt64("-9223372036854775809"), orvane::Error);
}

} // namespace
