/*
 * Runs safeFileName over a table of inputs, each with the exact name expected back, and the same
 * fallback throughout. Each NameCase becomes a test of its own, named by its first field.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvane/files/FileName.h"

using orvane::files::safeFileName;

namespace {

struct NameCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string text;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name in place of the
// struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class SafeFileName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeFileName, KeepsOrdinaryNamesAndMendsTheRest)
{
    EXPECT_EQ(safeFileName(GetParam().text, "Fallback"), GetParam().expected);
}

std::string times(int n, const std::string& piece)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// The cut cases follow from the two bounds: 80 three-byte letters are 240 bytes, and 66 of them,
// 198 bytes, are the most that fit in 200; 60 four-byte ones come down to 50. With 99 letters and
// then a dot or space, that character is the 100th and is then dropped as trailing. Literals are
// split after a hex escape because it would take a following b, c or d as another digit.
INSTANTIATE_TEST_SUITE_P(Cases, SafeFileName, testing::Values(
    // Names as the programs made them before, unchanged.
    NameCase{"plain", "Entrance", "Entrance"},
    NameCase{"cyrillic", "Камера склада", "Камера склада"},
    NameCase{"innerDots", "St. Mary's 2.1", "St. Mary's 2.1"},
    NameCase{"hidden", ".cam", ".cam"},
    NameCase{"separators", "Back door / loading bay", "Back door _ loading bay"},
    NameCase{"refused", "Lobby <east>: \"1\"|*?\\", "Lobby _east__ _1_____"},
    NameCase{"path", "Video\\Cam: \"A\"/B", "Video_Cam_ _A__B"},
    NameCase{"lines", "  two\nlines ", "two lines"},
    NameCase{"spaces", "a\t\u00A0 b\u3000c", "a b c"},
    NameCase{"controls", std::string("a\x01" "b\x7F" "c\u0090d"), "a_b_c_d"},
    // Bytes that are no UTF-8: a lone lead, an overlong '/', a surrogate, a cut sequence.
    NameCase{"badUtf8", "a\xC3" "b\xC0\xAF" "c\xED\xA0\x80" "d\xE4\xB8", "a_b__c___d__"},
    // Windows drops dots and spaces at the end and keeps device names for itself.
    NameCase{"trailing", "name . .", "name"},
    NameCase{"dots", "..", "Fallback"},
    NameCase{"empty", "", "Fallback"},
    NameCase{"blank", " \n ", "Fallback"},
    NameCase{"device", "CON", "CON_"},
    NameCase{"deviceExtension", "con.txt", "con_.txt"},
    NameCase{"devicePort", "Com1", "Com1_"},
    NameCase{"devicePrinter", "LPT9.tar.gz", "LPT9_.tar.gz"},
    NameCase{"deviceDot", "nul.", "nul_"},
    NameCase{"notDevice", "COM10", "COM10"},
    NameCase{"notDeviceLonger", "CONSOLE", "CONSOLE"},
    // Bounded: 100 characters, 200 bytes, cut where a character ends.
    NameCase{"long", times(150, "a"), times(100, "a")},
    NameCase{"twoByteLetters", times(120, "я"), times(100, "я")},
    NameCase{"threeByteLetters", times(80, "中"), times(66, "中")},
    NameCase{"fourByteLetters", times(60, "😀"), times(50, "😀")},
    NameCase{"cutBeforeDot", times(99, "a") + ".jpg", times(99, "a")},
    NameCase{"cutAtSpace", times(99, "a") + " b", times(99, "a")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
