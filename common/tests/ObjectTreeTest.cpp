/*
 * Checks the two ways of walking an object tree, both fed from XML fixtures. WalkObjectTreeFixed
 * reports the caption and an entry for each of three levels, while WalkGrandchildren reports only
 * the objects at the bottom, with a display name built from their ancestors. The helpers walkFixed
 * and walkRecursive parse a fixture, collect what the visitors receive and turn an orvane error
 * into text, so a test can check the results and the failure together.
 */
#include "orvane/Error.h"
#include "orvane/ObjectTree.h"

#include <gtest/gtest.h>

#include "TestData.h"

namespace {

using orvane::ObjectEntry;

// What the fixed walk delivered. After a failure, error is set and entries holds what was visited
// before it.
struct FixedResult {
    std::string caption;
    std::vector<ObjectEntry> entries;
    std::string error;
};

// The result is declared outside the try block, so entries collected before an exception survive
// it.
FixedResult walkFixed(const std::string& fixture) {
    FixedResult result;
    try {
        const orvane::XmlDocument doc = orvane::ParseObjectTree(readTestData(fixture));
        // The two callbacks are given in a fixed order: first the one for the caption, then the
        // one called for each entry.
        orvane::WalkObjectTreeFixed(
            doc.documentElement(),
            {[&](const std::string& caption) { result.caption = caption; },
             [&](const ObjectEntry& entry) { result.entries.push_back(entry); }});
    } catch (const orvane::Error& e) {
        result.error = e.what();
    }
    return result;
}

struct Source {
    std::string description;
    std::string displayName;
    std::string moniker;
    // Lets whole vectors of sources be compared in one expectation; PrintTo then shows the
    // differing elements in readable form.
    bool operator==(const Source&) const = default;
    friend void PrintTo(const Source& s, std::ostream* os) {
        *os << '{' << s.description << " | " << s.displayName << " | " << s.moniker << '}';
    }
};

struct RecursiveResult {
    std::vector<Source> sources;
    std::string error;
};

// The counterpart to walkFixed for the other walk. It also keeps what was collected before a
// failure.
RecursiveResult walkRecursive(const std::string& fixture) {
    RecursiveResult result;
    try {
        const orvane::XmlDocument doc = orvane::ParseObjectTree(readTestData(fixture));
        orvane::WalkGrandchildren(doc.documentElement(),
                                  [&](const orvane::XmlNode& g, const std::string& d,
                                      const std::string& display) {
                                      // The walk passes the description and the display name ready
                                      // made, but the moniker has to be read from the node. An
                                      // error thrown by that read would end the walk too.
                                      result.sources.push_back({d, display, g.childText("moniker")});
                                  });
    } catch (const orvane::Error& e) {
        result.error = e.what();
    }
    return result;
}

const std::string kDoor = "\xC4\xE2\xE5\xF0\xFC"; // "Door" in Russian, Windows-1251

TEST(FixedWalk, EdgeCasesOfTheTree) {
    const FixedResult r = walkFixed("tree.xml");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.caption, "Main site");
    struct Expected {
        int level;
        std::string description, moniker, namePath;
        std::optional<std::string> signal;
    };
    // NamePath joins the names of the levels with a slash and keeps empty ones, so a nameless
    // object below a nameless group yields "//". The name is not the description: the first entry
    // is called Orvane.Video but described as Video. For VideoSignal an empty string and no value
    // are different results, and the comparison keeps them apart.
    const std::vector<Expected> expected = {
        {1, "Video", "svc1", "Orvane.Video", std::nullopt},
        {2, "Cameras/East", "grp1", "Orvane.Video/Cameras/East", std::nullopt},
        {3, kDoor, "cam 1", "Orvane.Video/Cameras/East/" + kDoor, "true"},
        {3, "Gate <2>", "cam2", "Orvane.Video/Cameras/East/Gate <2>", "True"},
        {3, "", "cam3", "Orvane.Video/Cameras/East/", std::nullopt}, // unreadable signal
        {3, "", "cam4", "Orvane.Video/Cameras/East/", ""},
        {1, "No clsid", "svc2", "", std::nullopt},
        {2, "", "grp2", "/", std::nullopt},
        {3, "", "s1", "//", ""},                                      // missing signal
        {1, "Sensor \x88", "top1", "Top", std::nullopt},              // grandchild under servers
    };
    // Stops before the loop if the counts differ, since indexing past the shorter list would be
    // undefined.
    ASSERT_EQ(r.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Adds the row number to each failure below, which would otherwise not tell which entry it
        // concerns.
        SCOPED_TRACE(i);
        EXPECT_EQ(r.entries[i].Level, expected[i].level);
        EXPECT_EQ(r.entries[i].Description, expected[i].description);
        EXPECT_EQ(r.entries[i].Moniker, expected[i].moniker);
        EXPECT_EQ(r.entries[i].NamePath, expected[i].namePath);
        EXPECT_EQ(r.entries[i].VideoSignal, expected[i].signal);
    }
}

TEST(RecursiveWalk, EdgeCasesOfTheTree) {
    const RecursiveResult r = walkRecursive("tree.xml");
    ASSERT_EQ(r.error, "");
    // Display names join the descriptions with a backslash, so a slash inside "Cameras/East" stays
    // recognisable. Empty descriptions still add their separator: "No clsid" with two empty levels
    // below it ends in two backslashes. An empty description is reported, a missing one is not.
    const std::vector<Source> expected = {
        {kDoor, "Video\\Cameras/East\\" + kDoor, "cam 1"},
        {"Gate <2>", "Video\\Cameras/East\\Gate <2>", "cam2"},
        {"", "Video\\Cameras/East\\", "cam3"},
        // cam4 has no description and is passed over
        {"", "No clsid\\\\", "s1"},
        {"Sensor \x88", "Sensor \x88", "top1"},
    };
    EXPECT_EQ(r.sources, expected);
}

struct NoObjectsCase {
    const char* fixture;
    const char* caption;
    friend void PrintTo(const NoObjectsCase& c, std::ostream* os) { *os << c.fixture; }
};

class NoObjectsTest : public testing::TestWithParam<NoObjectsCase> {};

// A tree without objects is not an error: both walks finish normally, and the fixed one still
// delivers the caption.
TEST_P(NoObjectsTest, CaptionOnly) {
    const FixedResult fixed = walkFixed(GetParam().fixture);
    EXPECT_EQ(fixed.error, "");
    EXPECT_EQ(fixed.caption, GetParam().caption);
    EXPECT_TRUE(fixed.entries.empty());
    const RecursiveResult recursive = walkRecursive(GetParam().fixture);
    EXPECT_EQ(recursive.error, "");
    EXPECT_TRUE(recursive.sources.empty());
}

// The captions double as test names, so each must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, NoObjectsTest, testing::Values(
    NoObjectsCase{"empty-servers.xml", "Empty"}, NoObjectsCase{"no-servers.xml", "Bare"}),
    [](const auto& info) { return std::string(info.param.caption); });

TEST(Walks, MixedContentEndsTheWalkKeepingWhatWasVisited) {
    const FixedResult fixed = walkFixed("mixed.xml");
    EXPECT_EQ(fixed.error, "Element does not contain a single text node");
    // The three entries are the levels leading down to One. The other walk reports bottom objects
    // only, so it has a single source at the same point.
    ASSERT_EQ(fixed.entries.size(), 3u);
    EXPECT_EQ(fixed.entries[2].Description, "One");

    const RecursiveResult recursive = walkRecursive("mixed.xml");
    EXPECT_EQ(recursive.error, "Element does not contain a single text node");
    ASSERT_EQ(recursive.sources.size(), 1u);
    EXPECT_EQ(recursive.sources[0].displayName, "First\\Group\\One");
}

// An exception from a visitor has to reach the caller, and no further object may be visited after
// it.
TEST(Walks, VisitorExceptionEndsTheWalk) {
    const orvane::XmlDocument doc = orvane::ParseObjectTree(readTestData("tree.xml"));
    int visits = 0;
    EXPECT_THROW(orvane::WalkGrandchildren(doc.documentElement(),
                                           [&](const orvane::XmlNode&, const std::string&,
                                               const std::string&) {
                                               if (++visits == 2)
                                                   throw orvane::Error("stop");
                                           }),
                 orvane::Error);
    EXPECT_EQ(visits, 2);
}

struct EncodingCase {
    const char* fixture;
    std::vector<Source> sources;
    friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.fixture; }
};

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, DeclarationOrBomDecides) {
    // Each fixture stores its text in its own encoding, yet the expected strings are Windows-1251
    // bytes throughout, so the walks deliver one encoding whatever the input.
    const RecursiveResult r = walkRecursive(GetParam().fixture);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.sources, GetParam().sources);
    EXPECT_EQ(walkFixed(GetParam().fixture).caption, "\xD1\xE0\xE9\xF2");
}

// The literal with byte 0x98 is split in two because the following b is a hex digit and would
// otherwise become part of the escape. The names use the index, as the file names contain
// characters that a test name may not have.
INSTANTIATE_TEST_SUITE_P(Cases, EncodingTest, testing::Values(
    // byte 0x98, unassigned in the code page, survives as itself
    EncodingCase{"tree-cp1251.xml",
                 {{kDoor, kDoor, "\xD0\xB4\xD0\xB2\xD0\xB5\xD1\x80\xD1\x8C-1"}, {"a\x98" "b", "a\x98" "b", "odd"}}},
    EncodingCase{"tree-utf16le.xml", {{kDoor, kDoor, "m1"}}},
    EncodingCase{"tree-utf16be.xml", {{kDoor, kDoor, "m1"}}}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
