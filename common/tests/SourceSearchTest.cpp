// The source search's plain pieces: the video-signal rule, the scripts list, the state rule
// with its playable rule, and the display-name order.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "orvane/DisplayNameOrder.h"
#include "orvane/Error.h"
#include "orvane/ScriptsList.h"
#include "orvane/SourceSearch.h"
#include "orvane/XmlDocument.h"

using namespace orvane;

namespace {

// ---- the video-signal rule ----

struct SignalCase {
    const char* xml;
    bool signal;
};

// GoogleTest finds this overload through the argument's type and shows the XML of a failing row
// instead of the bytes of the struct.
void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.xml; }

class VideoSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(VideoSignal, FollowsTheRule)
{
    const auto document = XmlDocument::parse(GetParam().xml);
    EXPECT_EQ(HasVideoSignal(document.documentElement()), GetParam().signal) << GetParam().xml;
}

// Only a readable value other than "true" means no signal. A missing or empty element, or one
// whose content is not a single text, counts as a signal. The value is compared exactly, so
// "True", "1" and " true" all mean no signal.
INSTANTIATE_TEST_SUITE_P(Cases, VideoSignal, ::testing::Values(
    SignalCase{"<grandchild><videosignal>true</videosignal></grandchild>", true},
    SignalCase{"<grandchild/>", true},
    SignalCase{"<grandchild><videosignal/></grandchild>", true},
    SignalCase{"<grandchild><videosignal></videosignal></grandchild>", true},
    SignalCase{"<grandchild><videosignal><b>false</b></videosignal></grandchild>", true},
    SignalCase{"<grandchild><videosignal>a<b/>b</videosignal></grandchild>", true},
    SignalCase{"<grandchild><videosignal>false</videosignal></grandchild>", false},
    SignalCase{"<grandchild><videosignal>True</videosignal></grandchild>", false},
    SignalCase{"<grandchild><videosignal>1</videosignal></grandchild>", false},
    SignalCase{"<grandchild><videosignal> true</videosignal></grandchild>", false}));

// ---- the scripts list ----

struct ScriptsCase {
    const char* contentType;
    const char* body;
    bool video;
    bool ranges;
};

void PrintTo(const ScriptsCase& c, std::ostream* out) { *out << c.body; }

class ScriptsListReading : public ::testing::TestWithParam<ScriptsCase> {};

TEST_P(ScriptsListReading, NamesWhatTheDocumentOffers)
{
    // The response takes the body first and the content type second, the reverse of the order in
    // ScriptsCase.
    const ScriptsList list = ReadScriptsList({GetParam().body, GetParam().contentType});
    EXPECT_EQ(list.Video, GetParam().video) << GetParam().body;
    EXPECT_EQ(list.Ranges, GetParam().ranges) << GetParam().body;
}

// The children of "scripts" are known by their name attribute, compared with case; the tag itself
// does not matter, as the x row shows. A content type that is not taken for XML gives an empty
// list before parsing, which is why "not even xml" does not throw.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptsListReading, ::testing::Values(
    ScriptsCase{"text/xml", "<a><scripts><s name='video'/><s name='ranges'/></scripts></a>", true, true},
    ScriptsCase{"text/xml; charset=utf-8", "<a><scripts><x name='video'/></scripts></a>", true, false},
    ScriptsCase{"text/xml", "<a><scripts><s name='ranges'/></scripts></a>", false, true},
    ScriptsCase{"text/xml", "<a><scripts><s name='Video'/><s/></scripts></a>", false, false},
    ScriptsCase{"text/xml", "<a><other><s name='video'/></other></a>", false, false},
    // Only the first "scripts" counts.
    ScriptsCase{"text/xml", "<a><scripts/><scripts><s name='video'/></scripts></a>", false, false},
    ScriptsCase{"application/xml", "<a><scripts><s name='video'/></scripts></a>", false, false},
    ScriptsCase{"TEXT/XML", "not even xml", false, false}));

TEST(ScriptsListReadingFailure, MalformedXmlThrows)
{
    // With a content type that is taken for XML the body is parsed, and a broken one is an error,
    // not an empty list.
    EXPECT_THROW(ReadScriptsList({"<a><scripts>", "text/xml"}), Error);
}

// ---- the display-name order ----

struct OrderCase {
    // Both names are Windows-1251 bytes, not UTF-8, so Cyrillic letters are written as escapes.
    const char* first;
    const char* second;
    int expected; // the sign of CompareDisplayNames(first, second)
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << '"' << c.first << "\" vs \"" << c.second << '"'; }

// Runs of digits compare by value, so 2 comes before 10, and 007 equals 7. Letters compare without
// case, and a name that is the beginning of another comes first. Ё stands between Е and Ж,
// although its code, A8, is lower than both. Zero therefore means equal in the order, not the same
// text.
class DisplayNameOrder : public ::testing::TestWithParam<OrderCase> {};

// Reduces a result to -1, 0 or 1, because the tests rely on its sign and not its size: 7 gives 1 -
// 0 = 1, and -7 gives 0 - 1 = -1.
int sign(int value) { return (value > 0) - (value < 0); }

TEST_P(DisplayNameOrder, ComparesAsAnOperatorReads)
{
    const OrderCase& c = GetParam();
    EXPECT_EQ(sign(CompareDisplayNames(c.first, c.second)), c.expected);
    // A sort needs swapped arguments to give the opposite sign, so each row is checked both ways.
    EXPECT_EQ(sign(CompareDisplayNames(c.second, c.first)), -c.expected) << "not antisymmetric";
}

// Cyrillic in Windows-1251: \xC0 А, \xE0 а, \xC1 Б, \xE1 б, \xC5 Е, \xC6 Ж, \xA8 Ё, \xB8 ё,
// \xB2 І, \xB3 і.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayNameOrder, ::testing::Values(
    OrderCase{"Camera 2", "Camera 10", -1},
    OrderCase{"Camera 9", "Camera 10", -1},
    OrderCase{"Camera 10", "Camera 10", 0},
    OrderCase{"camera 2", "CAMERA 10", -1},
    OrderCase{"Gate", "gate", 0},
    OrderCase{"a", "B", -1},
    OrderCase{"Camera 007", "Camera 7", 0},
    OrderCase{"Camera 0", "Camera 00", 0},
    OrderCase{"Camera 0", "Camera 1", -1},
    OrderCase{"x10y2", "x10y10", -1},
    OrderCase{"2 Hall", "10 Hall", -1},
    OrderCase{"Hall", "Hall 1", -1},
    OrderCase{"Hall 1", "Hall1", -1}, // the space sorts before the digit
    OrderCase{"", "", 0},
    OrderCase{"", "a", -1},
    OrderCase{"", "0", -1},
    OrderCase{"\xC0", "\xE0", 0},
    OrderCase{"\xE0", "\xC1", -1},
    OrderCase{"\xC0\xC1 2", "\xE0\xE1 10", -1},
    OrderCase{"\xA8", "\xB8", 0},
    OrderCase{"\xC5\xE4\xE0", "\xB8\xEB\xEA\xE0", -1}, // Еда before ёлка
    OrderCase{"\xA8\xEB\xEA\xE0", "\xE6\xF3\xEA", -1}, // Ёлка before жук
    OrderCase{"\xE0", "\xA8", -1},
    OrderCase{"\xB2", "\xB3", 0},
    OrderCase{"Z", "\xE0", -1}, // Latin before Cyrillic
    // Longer than any integer: compared digit by digit, never converted.
    OrderCase{"cam 99999999999999999999999999999999999999", "cam 100000000000000000000000000000000000000", -1},
    OrderCase{"cam 000000000000000000000000000000000000000012", "cam 12", 0},
    OrderCase{"cam 123456789012345678901234567890", "cam 123456789012345678901234567891", -1}));

TEST(DisplayNameOrder, EqualNamesKeepTheirOrderInAStableSort)
{
    struct Named {
        std::string name;
        // The position in the input, which tells apart names that compare equal.
        int seen;
    };
    std::vector<Named> list{{"Camera 10", 0}, {"camera 2", 1}, {"Camera 02", 2}, {"", 3}, {"CAMERA 2", 4}, {"", 5}};
    std::stable_sort(list.begin(), list.end(), [](const Named& a, const Named& b) { return DisplayNameLess(a.name, b.name); });
    std::vector<int> order;
    for (const Named& n : list)
        order.push_back(n.seen);
    // The two empty names come first, as 3 and 5. Then "camera 2", "Camera 02" and "CAMERA 2" are
    // equal and keep their input order 1, 2, 4. "Camera 10" moves from first to last.
    EXPECT_EQ(order, (std::vector<int>{3, 5, 1, 2, 4, 0}));
}

// ---- the state rule and the playable rule ----

TEST(PlayableRule, LiveVideoAndNoArchive)
{
    // In each pair the video flag comes first and the archive flag second.
    EXPECT_TRUE(IsPlayable({true, false}));
    EXPECT_FALSE(IsPlayable({true, true}));
    EXPECT_FALSE(IsPlayable({false, false}));
    EXPECT_FALSE(IsPlayable({false, true}));
}

// A probe that got its scripts list: no failure, no status and no message.
ProbeOutcome answered(bool video, bool ranges) { return {false, video, ranges, 0, "", 0}; }
// A failed probe offers neither script. Status 0 stands for a failure without an HTTP answer, such
// as a timeout.
ProbeOutcome failed(int status, const char* message) { return {true, false, false, status, message, 0}; }

struct StateCase {
    const char* name;
    bool signal;
    // What the first probe returns if the rule asks for it; realtime is the same for the second.
    ProbeOutcome archive;
    ProbeOutcome realtime;
    SourceState state;
    int probes; // how many probes the rule makes
    const char* reason;
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

class StateRule : public ::testing::TestWithParam<StateCase> {};

// The order under test is signal, archive probe, realtime probe. A missing signal ends the
// decision without a probe, and a failed or positive archive probe ends it after one. Otherwise
// the second probe settles it as Error, Realtime or NotVideoSource.
TEST_P(StateRule, FirstMatchWins)
{
    const StateCase& c = GetParam();
    int made = 0;
    // The probes are passed as callables so that the rule can leave them uncalled. Each one counts
    // itself, which exposes a needless request.
    const SourceCheck check = DecideSourceState(
        c.signal, [&] { ++made; return c.archive; }, [&] { ++made; return c.realtime; });
    EXPECT_EQ(check.State, c.state);
    EXPECT_EQ(made, c.probes);
    EXPECT_EQ(check.Reason, c.reason);
    // The check keeps an outcome only for a probe that was made, so an empty optional means "not
    // asked", not "failed".
    EXPECT_EQ(check.Archive.has_value(), c.probes >= 1);
    EXPECT_EQ(check.Realtime.has_value(), c.probes == 2);
}

const ProbeOutcome kLive = answered(true, false);
// Both scripts are needed for an archive. Ranges without video, as in the "ranges alone" row, go
// on to the second probe and end as NotVideoSource.
const ProbeOutcome kArchive = answered(true, true);
const ProbeOutcome kNothing = answered(false, false);

// The "no signal" row has two good probes on purpose: they must not be consulted. For a 401 the
// reason is a fixed text about the login; other failures pass the probe's message on unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, StateRule, ::testing::Values(
    StateCase{"no signal", false, kLive, kLive, SourceState::NoSignal, 0, kNoSignalReason},
    StateCase{"archive", true, kArchive, kLive, SourceState::Archive, 1, ""},
    StateCase{"realtime costs two probes", true, kLive, kLive, SourceState::Realtime, 2, ""},
    StateCase{"ranges alone", true, answered(false, true), answered(false, true), SourceState::NotVideoSource, 2, ""},
    StateCase{"nothing", true, kNothing, kNothing, SourceState::NotVideoSource, 2, ""},
    StateCase{"archive probe refused", true, failed(401, "HTTP/1.1 401 Unauthorized"), kLive, SourceState::Error, 1,
              "401 Unauthorized: the source asks for a login"},
    StateCase{"archive probe timed out", true, failed(0, "Read timed out."), kLive, SourceState::Error, 1,
              "Read timed out."},
    StateCase{"realtime probe failed", true, kNothing, failed(500, "HTTP/1.1 500 Internal Server Error"),
              SourceState::Error, 2, "HTTP/1.1 500 Internal Server Error"},
    StateCase{"realtime probe refused", true, kNothing, failed(401, "HTTP/1.1 401 Unauthorized"),
              SourceState::Error, 2, "401 Unauthorized: the source asks for a login"}));

// The table's suite is registered as Cases/StateRule, so this plain test with the same first name
// belongs to a separate suite.
TEST(StateRule, OutcomesFollowThePlayableRule)
{
    EXPECT_TRUE(IsRealtimeOutcome(kLive));
    EXPECT_FALSE(IsRealtimeOutcome(kArchive));
    EXPECT_TRUE(IsArchiveOutcome(kArchive));
    // A failure outweighs the scripts flags, even when they still say that there is live video.
    ProbeOutcome liveButFailed = kLive;
    liveButFailed.Failed = true;
    EXPECT_FALSE(IsRealtimeOutcome(liveButFailed));
    // The std::string makes this a comparison of characters, not of pointers.
    EXPECT_EQ(StateText(SourceState::NotVideoSource), std::string("Not video source"));
    EXPECT_EQ(StateText(SourceState::NoSignal), std::string("No signal"));
}

} // namespace
