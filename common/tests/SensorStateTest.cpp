/*
 * Checks the replacement of a boolean state value inside XML text and the comparison of sensor
 * names. EditStateValue is tested as a pure text edit: whatever surrounds the value must come back
 * byte for byte, and text without an editable value gives no result at all.
 */
#include "orvane/SensorState.h"

#include <gtest/gtest.h>

namespace {

struct EditCase {
    const char* name;
    std::string text;
    std::string value;
    // No value means that nothing could be edited. That differs from an edit that changes nothing,
    // where the unchanged text is returned.
    std::optional<std::string> edited;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class EditStateValueTest : public testing::TestWithParam<EditCase> {};

TEST_P(EditStateValueTest, Edits) {
    EXPECT_EQ(orvane::EditStateValue(GetParam().text, GetParam().value), GetParam().edited);
}

// The new value replaces what lies between the end of the first matching tag and the next
// less-than sign. For `>1</state>` and "false" this gives `>false</state>`; an empty value is
// simply filled in. A self-closing tag has no value, and the edit must not move on to the next
// element. The search is case-sensitive and needs type="bool", and both a tag without an end and a
// value with no less-than sign behind it yield nothing.
INSTANTIATE_TEST_SUITE_P(Cases, EditStateValueTest, testing::Values(
    EditCase{"FurtherAttribute", "<c><state type=\"bool\" name=\"s\">true</state></c>", "false",
             "<c><state type=\"bool\" name=\"s\">false</state></c>"},
    EditCase{"SameValueWrittenAgain", "<c><state type=\"bool\" id=\"1\">true</state></c>", "true",
             "<c><state type=\"bool\" id=\"1\">true</state></c>"},
    // The tag ends right after the type: the value is the state element's own, not the next
    // element's behind the next `">`.
    EditCase{"TagEndsAfterType",
             "<c><state type=\"bool\">true</state><name lang=\"en\">Door</name></c>", "false",
             "<c><state type=\"bool\">false</state><name lang=\"en\">Door</name></c>"},
    EditCase{"TagEndsAfterTypeNothingBehind", "<c><state type=\"bool\">true</state></c>", "false",
             "<c><state type=\"bool\">false</state></c>"},
    EditCase{"EmptyValue", "<state type=\"bool\" a=\"b\"></state>", "true",
             "<state type=\"bool\" a=\"b\">true</state>"},
    EditCase{"BlankBeforeTagEnd", "<state type=\"bool\" >1</state>", "false",
             "<state type=\"bool\" >false</state>"},
    EditCase{"SingleQuotedAttribute", "<state type=\"bool\" a='x'>on</state>", "true",
             "<state type=\"bool\" a='x'>true</state>"},
    EditCase{"OnlyFirstEdited",
             "<state type=\"bool\" a=\"1\">true</state><state type=\"bool\" a=\"2\">true</state>", "false",
             "<state type=\"bool\" a=\"1\">false</state><state type=\"bool\" a=\"2\">true</state>"},
    EditCase{"EightBitKept", "\xC4<state type=\"bool\" n=\"\xE2\">true</state>\xFC", "false",
             "\xC4<state type=\"bool\" n=\"\xE2\">false</state>\xFC"},
    EditCase{"SelfClosing", "<c><state type=\"bool\"/><x a=\"1\">v</x></c>", "false", std::nullopt},
    EditCase{"SelfClosingWithAttribute", "<c><state type=\"bool\" a=\"1\"/><x>v</x></c>", "false",
             std::nullopt},
    EditCase{"NoStateElement", "<c><state type=\"int\">1</state></c>", "false", std::nullopt},
    EditCase{"CaseMatters", "<c><State type=\"bool\">true</State></c>", "false", std::nullopt},
    EditCase{"TagNeverEnds", "<c><state type=\"bool\"", "false", std::nullopt},
    EditCase{"NoLessThanBehind", "<state type=\"bool\" a=\"1\">true", "false", std::nullopt},
    EditCase{"Empty", "", "false", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Names must agree over their full length, so "Door 1" is not found in "Door 10", and two empty
// names match. The two Windows-1251 letters differ by 0x20, just as ASCII upper and lower case do,
// so folding without a check for the ASCII range would wrongly make them equal.
TEST(SensorName, MatchesWithAsciiLettersInEitherCase) {
    EXPECT_TRUE(orvane::IsSensorNamed("Door 1", "DOOR 1"));
    EXPECT_TRUE(orvane::IsSensorNamed("door 1", "Door 1"));
    EXPECT_TRUE(orvane::IsSensorNamed("", ""));
    EXPECT_FALSE(orvane::IsSensorNamed("Door 1", "Door 10"));
    EXPECT_FALSE(orvane::IsSensorNamed("Door", ""));
    // Only ASCII letters fold: Windows-1251 "\xE0" (а) and "\xC0" (А) stay apart, as they always have.
    EXPECT_FALSE(orvane::IsSensorNamed("\xE0", "\xC0"));
    // Punctuation is compared exactly: a hyphen does not stand for an underscore.
    EXPECT_FALSE(orvane::IsSensorNamed("Door-1", "Door_1"));
}

} // namespace
