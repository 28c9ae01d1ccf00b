/*
 * Checks how XML is parsed and then read through nodes: which content counts as an element's text,
 * which blanks are dropped, what a missing child gives and which input is refused. The tests parse
 * bytes into an XmlDocument and walk from documentElement, keeping the document in a local
 * variable while its nodes are in use. Failures to parse and failures to read text both arrive as
 * orvane::Error, so it matters which call stands inside the try.
 */
#include "orvane/Error.h"
#include "orvane/XmlDocument.h"

#include <gtest/gtest.h>

#include "TestData.h"

namespace {

using orvane::XmlDocument;

struct TextCase {
    const char* name;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
    std::string xml;
    const char* text; // nullptr: the read fails
};

class TextRuleTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextRuleTest, ReadsDocumentElementText) {
    // Parsing stays outside the try because even the failing rows are well formed: the error has
    // to come from text().
    const XmlDocument doc = XmlDocument::parse(GetParam().xml);
    const orvane::XmlNode root = doc.documentElement();
    if (GetParam().text != nullptr) {
        EXPECT_EQ(root.text(), GetParam().text);
    } else {
        try {
            root.text();
            FAIL() << "no error";
        } catch (const orvane::Error& e) {
            EXPECT_STREQ(e.what(), "Element does not contain a single text node");
        }
    }
}

// Blank text nodes are dropped first; then no node gives "", and one text or CDATA node gives its
// content. Blanks next to other characters belong to the same node and stay, as in " x ". A
// comment counts as a node, so even a lone one fails. The reference &#1044; is hex 414, which is
// D0 94 in UTF-8.
INSTANTIATE_TEST_SUITE_P(Cases, TextRuleTest, testing::Values(
    TextCase{"SelfClosing", "<d/>", ""},
    TextCase{"StartEnd", "<d></d>", ""},
    TextCase{"Plain", "<d>x y</d>", "x y"},
    TextCase{"Cdata", "<d><![CDATA[a<b>]]></d>", "a<b>"},
    TextCase{"CdataAmongBlanks", "<d>\n  <![CDATA[x]]>\n</d>", "x"},
    TextCase{"BlankOnlyIsEmpty", "<d> \t\r\n </d>", ""},
    TextCase{"BlanksAroundTextKept", "<d> x </d>", " x "},
    TextCase{"References", "<d>&amp;&lt;&#1044;</d>", "&<\xD0\x94"},
    TextCase{"Mixed", "<d>a<b/></d>", nullptr},
    TextCase{"Nested", "<d><b>x</b></d>", nullptr},
    TextCase{"TextAndCdata", "<d>a<![CDATA[b]]></d>", nullptr},
    TextCase{"Comment", "<d>a<!--c-->b</d>", nullptr},
    TextCase{"OnlyComment", "<d><!--c--></d>", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlDocument, ChildrenSkipBlankTextEverywhere) {
    const XmlDocument doc = XmlDocument::parse(
        "<r>\n  <a>1</a>\n  <p:b xmlns:p='urn:x'>2</p:b>\n  <a>3</a>\n  <e>  </e>\n</r>");
    const orvane::XmlNode root = doc.documentElement();
    EXPECT_EQ(root.name(), "r");
    // The four elements remain of nine nodes; the five runs of blanks around them are not counted.
    ASSERT_EQ(root.childCount(), 4u);
    const auto children = root.children();
    EXPECT_EQ(children[1].name(), "p:b");
    // A name includes its prefix, so "b" alone does not find p:b.
    EXPECT_TRUE(children[1].hasName("p:b"));
    EXPECT_FALSE(children[1].hasName("b"));
    EXPECT_EQ(root.childText("a"), "1"); // the first of that name
    EXPECT_EQ(root.childText("p:b"), "2");
    EXPECT_EQ(root.child("e").childCount(), 0u);
    // A missing child is an empty node that tests false. It can be asked for children in turn, so
    // a chain of calls needs no check at each step.
    EXPECT_FALSE(root.child("missing"));
    EXPECT_EQ(root.childText("missing"), "");
    EXPECT_FALSE(root.child("missing").child("deeper"));
}

TEST(XmlDocument, Attributes) {
    const XmlDocument doc = XmlDocument::parse("<r a='1' b='x &amp; y'/>");
    const orvane::XmlNode root = doc.documentElement();
    EXPECT_EQ(root.attribute("a"), "1");
    EXPECT_EQ(root.attribute("b"), "x & y");
    // An absent attribute is nullopt, which keeps it apart from one with an empty value.
    EXPECT_EQ(root.attribute("c"), std::nullopt);
}

struct BadCase {
    const char* name;
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
    std::string bytes;
};

class MalformedTest : public testing::TestWithParam<BadCase> {};

TEST_P(MalformedTest, FailsWithParserMessage) {
    try {
        XmlDocument::parse(GetParam().bytes);
        FAIL() << "no error";
    } catch (const orvane::Error& e) {
        // The wording belongs to the parser, so only the presence of a real message is checked.
        EXPECT_GT(std::string(e.what()).size(), 5u);
    }
}

// In BadUtf8 the byte C3 opens a two-byte sequence, but "<" follows instead of its second byte.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedTest, testing::Values(
    BadCase{"Empty", ""},
    BadCase{"Blank", "   "},
    BadCase{"Html", "<html><body>Not found</html>"},
    BadCase{"Truncated", "<site><name>x</name><servers><grandchild>"},
    BadCase{"TwoRoots", "<a/><b/>"},
    BadCase{"UnknownEncoding", "<?xml version='1.0' encoding='x-no-such'?><a/>"},
    BadCase{"BadUtf8", "<a>\xC3</a>"},
    BadCase{"UndeclaredEntity", "<a>&nope;</a>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlDocument, EmptyDocumentMessage) {
    try {
        XmlDocument::parse("");
        FAIL();
    } catch (const orvane::Error& e) {
        EXPECT_STREQ(e.what(), "Document is empty");
    }
}

// Expanded, the nested entities would come to terabytes: the parser refuses the document at the
// first use of one instead, with the line that uses it.
TEST(XmlDocument, EntityBombIsRefusedWithoutExpanding) {
    const std::string bytes = readTestData("entity-bomb.xml");
    try {
        XmlDocument::parse(bytes);
        FAIL() << "the document was accepted";
    } catch (const orvane::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Line 12: ", 0), 0u) << e.what();
    }
}

TEST(XmlDocument, ExternalEntityIsNotFetched) {
    const XmlDocument doc = XmlDocument::parse(readTestData("external-entity.xml"));
    const orvane::XmlNode name = doc.documentElement().child("name");
    // The reference stays in the tree as a single child that is neither an element nor text.
    // Reading the text therefore throws, and does not return an empty or fetched value.
    ASSERT_EQ(name.childCount(), 1u);
    EXPECT_FALSE(name.firstChild().isElement());
    EXPECT_THROW(name.text(), orvane::Error);
}

} // namespace
