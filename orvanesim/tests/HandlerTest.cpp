// The documents and answers of the simulated server, driven in-process through its request
// handler, read back with the clients' own library.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Ranges.h"
#include "TestSupport.h"
#include "orvane/Error.h"
#include "orvane/CodePage.h"
#include "orvane/Escape.h"
#include "orvane/ObjectTree.h"
#include "orvane/XmlDocument.h"

namespace orvane::sim::test {
namespace {

struct JpegSize {
    int width = -1, height = -1;
};
// Reads the picture's size from its header without decoding any pixels. A JPEG that is cut off in
// its data therefore still gives a size, while one with an unreadable header gives nothing. The
// fault tests below rely on that difference.
std::optional<JpegSize> jpegHeader(const std::string& jpeg) {
    tjhandle h = tjInitDecompress();
    int w = 0, ht = 0, sub = 0, cs = 0;
    const int rc = tjDecompressHeader3(h, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                       static_cast<unsigned long>(jpeg.size()), &w, &ht, &sub, &cs);
    tjDestroy(h);
    if (rc != 0)
        return std::nullopt;
    return JpegSize{w, ht};
}

// GoogleTest builds a new fixture for each test, so a configuration posted in one test cannot show
// up in another. The handler is given the site by dereference, so site has to stay declared before
// handler: members are built in that order and destroyed in reverse.
class Handler : public ::testing::Test {
protected:
    std::unique_ptr<Site> site = loadSite();
    RequestHandler handler{*site, {}};
};

// The scripts list carries the moniker of the object that answered, which lets the addressing
// tests tell which object a path led to. The text is compared with plain UTF-8 literals, unlike
// the tree entries, which are compared in the ANSI code page.
std::string monikerOfScriptsList(const Reply& r) {
    return XmlDocument::parse(bodyOf(r)).documentElement().childText("moniker");
}

// --- object tree -------------------------------------------------------------------------------

class TreeDocument : public ::testing::TestWithParam<const char*> {};

// Runs once for each of two site files and expects the same tree from both, so the charset a site
// is stored in must not change what a client reads.
TEST_P(TreeDocument, ParsesAndWalksAsTheClientsRead) {
    auto site = loadSite(GetParam());
    RequestHandler handler(*site, {});
    const Reply r = call(handler, "/enum/all");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/xml; charset=windows-1251");
    // rfind with position 0 tests for a prefix: it returns 0 only when the body starts with this
    // declaration.
    EXPECT_EQ(bodyOf(r).rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", 0), 0u);
    // The simulator's own settings sit in <sim> elements of the site file and must not reach
    // clients.
    EXPECT_EQ(bodyOf(r).find("<sim"), std::string::npos);
    EXPECT_EQ(bodyOf(r).find("charset="), std::string::npos);

    const XmlDocument doc = ParseObjectTree(bodyOf(r));
    std::string caption;
    std::vector<ObjectEntry> entries;
    // The walker reports through two callbacks, one for the caption and one for the objects; the
    // entries are kept in the order they arrive, which the indexed checks below depend on.
    WalkObjectTreeFixed(doc.documentElement(), {[&](const std::string& c) { caption = c; },
                                                [&](const ObjectEntry& e) { entries.push_back(e); }});
    EXPECT_EQ(caption, "Test site");
    // A fatal check, because the lines below index into the vector.
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries[0].NamePath, "Test.Video");
    EXPECT_EQ(entries[1].NamePath, "Test.Video/Cameras");
    // The last description itself contains " / ", so a name path cannot be split back into its
    // levels at the slashes. The moniker "cam 1/a" has a slash as well.
    EXPECT_EQ(entries[2].NamePath, "Test.Video/Cameras/Gate / north");
    EXPECT_EQ(entries[2].Moniker, "cam 1/a");
    EXPECT_EQ(entries[4].Moniker, toAnsi("камера"));
    // The tree hands the signal on as text, so "false" is a present value and differs from an
    // attribute or element that is absent.
    EXPECT_EQ(entries[4].VideoSignal, std::optional<std::string>("false"));
    EXPECT_EQ(entries[5].Moniker, "back\\slash");
}

INSTANTIATE_TEST_SUITE_P(Sim, TreeDocument, ::testing::Values("site.xml", "site-1251.xml"));

// --- addressing --------------------------------------------------------------------------------

struct AddressCase {
    std::string path; // as the client puts it after "/"
    std::string moniker;
};

class Addressing : public Handler, public ::testing::WithParamInterface<AddressCase> {};

// A path that ends in a slash after the identifier asks for the object's scripts list.
TEST_P(Addressing, FindsTheObject) {
    const Reply r = call(handler, "/" + GetParam().path + "/");
    ASSERT_EQ(r.status, 200) << GetParam().path;
    EXPECT_EQ(monikerOfScriptsList(r), GetParam().moniker);
}

// The cases reach objects by moniker and by name path, through both escaping functions. "cam 1/a"
// is found by its moniker in either escaped form and also by its name path
// "Test.Video/Cameras/Gate / north". The Cyrillic object is requested in Windows-1251 bytes, once
// with lower-case hex digits, and still reports its moniker in UTF-8. "back/slash" and
// "back%5Cslash" must both find the moniker that holds a backslash.
INSTANTIATE_TEST_SUITE_P(
    Sim, Addressing,
    ::testing::Values(AddressCase{EscapeObjectId("cam 1/a"), "cam 1/a"},
                      AddressCase{EscapeObjectPath("cam 1/a"), "cam 1/a"},
                      AddressCase{EscapeObjectPath("Test.Video/Cameras/Gate / north"), "cam 1/a"},
                      AddressCase{EscapeObjectId(toAnsi("камера")), "камера"},
                      AddressCase{EscapeObjectPath(toAnsi("Test.Video/Cameras/Камера")), "камера"},
                      AddressCase{"%ea%e0%ec%e5%f0%e0", "камера"},
                      AddressCase{"back/slash", "back\\slash"},
                      AddressCase{"back%5Cslash", "back\\slash"},
                      AddressCase{"Test.Video", "svc"},
                      AddressCase{"Test.Sensors/Floor", "floor"},
                      AddressCase{"door", "door"}));

TEST_F(Handler, UnknownAndMalformedRequests) {
    struct Case {
        std::string method, target;
        int status;
    };
    // An unknown object, an unknown endpoint or one the object does not offer gives 404. A target
    // without its leading slash, missing or unusable parameters give 400, and a method that does
    // not fit gives 405. The request from 0 to 9000000000000 with interval 1 consists of valid
    // numbers but would span nine trillion intervals, and it is refused too.
    for (const Case& c : std::vector<Case>{{"GET", "/nothing/", 404},
                                           {"GET", "/door/bogus", 404},
                                           {"GET", "/", 404},
                                           {"GET", "door/", 400},
                                           {"GET", "/arc/video", 400},
                                           {"GET", "/arc/ranges?begin=x&end=1&interval=1", 400},
                                           {"GET", "/arc/ranges?begin=1&end=2&interval=0", 400},
                                           {"GET", "/arc/ranges?begin=0&end=9000000000000&interval=1", 400},
                                           {"GET", "/arc/video?jpeg&begin=1&skip=-1", 400},
                                           {"GET", "/door/ranges?begin=1&end=2&interval=1", 404},
                                           {"GET", "/door/video?jpeg", 404},
                                           {"POST", "/arc/", 405},
                                           {"DELETE", "/arc/config", 405},
                                           {"POST", "/enum/all", 405}})
        EXPECT_EQ(call(handler, c.target, c.method).status, c.status) << c.method << " " << c.target;
}

// --- scripts lists, enum, configuration --------------------------------------------------------

TEST_F(Handler, ScriptsListsNameWhatEachObjectOffers) {
    struct Case {
        std::string id;
        std::set<std::string> scripts;
    };
    // An empty list is a valid answer with status 200. The object "frame" lists no scripts
    // although its video address does answer, as the compressed frame test shows.
    for (const Case& c : std::vector<Case>{{"cam%201%2Fa", {"video"}},
                                           {"arc", {"video", "ranges"}},
                                           {"door", {}},
                                           {"frame", {}},
                                           {"%EA%E0%EC%E5%F0%E0", {"video"}}}) {
        const Reply r = call(handler, "/" + c.id + "/");
        ASSERT_EQ(r.status, 200);
        ASSERT_NE(r.contentType.find("text/xml"), std::string::npos);
        const XmlDocument doc = XmlDocument::parse(bodyOf(r));
        // A set makes the comparison independent of the order of the scripts; a script without a
        // name would appear as an empty string and fail the check.
        std::set<std::string> names;
        for (const XmlNode& s : doc.documentElement().child("scripts").children())
            names.insert(s.attribute("name").value_or(""));
        EXPECT_EQ(names, c.scripts) << c.id;
    }
}

TEST_F(Handler, EnumListsTheChildren) {
    const Reply r = call(handler, "/grp/enum");
    ASSERT_EQ(r.status, 200);
    const XmlDocument doc = XmlDocument::parse(bodyOf(r));
    std::vector<std::string> monikers;
    for (const XmlNode& c : doc.documentElement().child("children").children())
        monikers.push_back(c.childText("moniker"));
    // Compared as a vector, so the order of the children counts as well as their number.
    EXPECT_EQ(monikers, (std::vector<std::string>{"cam 1/a", "arc", "камера", "back\\slash", "locked", "frame"}));
}

TEST_F(Handler, ConfigurationPostChangesTheNextGet) {
    Reply r = call(handler, "/door/config");
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.contentType.find("text/xml"), std::string::npos);
    EXPECT_EQ(bodyOf(r), "<config><state type=\"bool\" name=\"d\">true</state></config>");

    const std::string edited = "<config><state type=\"bool\" name=\"d\">false</state></config>";
    r = call(handler, "/door/config", "POST", edited);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.contentType.find("text/xml"), std::string::npos);
    // The document must come back byte for byte as it was posted, not parsed and written anew.
    EXPECT_EQ(bodyOf(call(handler, "/door/config")), edited);
    // Other objects keep their own documents.
    EXPECT_NE(bodyOf(call(handler, "/arc/config")), edited);
}

TEST_F(Handler, BasicAuthenticationPerSource) {
    struct Case {
        std::string authorization;
        int status;
    };
    for (const Case& c : std::vector<Case>{{"", 401},
                                           {"Basic Og==", 401},
                                           {"Basic b3A6d3Jvbmc=", 401}, // op:wrong
                                           {"Basic b3A6cHc=", 200}}) {  // op:pw
        const Reply r = call(handler, "/locked/video?jpeg", "GET", {}, c.authorization);
        EXPECT_EQ(r.status, c.status) << c.authorization;
        if (c.status == 401) {
            // A client needs the challenge header to know which kind of credentials to send, so
            // the refusal has to carry it and nothing else.
            ASSERT_EQ(r.headers.size(), 1u);
            EXPECT_EQ(r.headers[0].first, "WWW-Authenticate");
        }
    }
    // Credentials sent to a source that does not ask for any must not get in the way.
    EXPECT_EQ(call(handler, "/arc/", "GET", {}, "Basic b3A6cHc=").status, 200);
}

// --- frames ------------------------------------------------------------------------------------

TEST_F(Handler, LiveFramesAreJpegsOfTheCamerasSize) {
    struct Case {
        std::string id;
        int w, h;
    };
    // The sizes come from the site file, and 640 by 480 is also the default of SimObject. "arc"
    // differs from it, which shows that the picture follows the object's own setting.
    for (const Case& c : std::vector<Case>{{"cam%201%2Fa", 640, 480}, {"arc", 320, 240}, {"%EA%E0%EC%E5%F0%E0", 640, 480}}) {
        const Reply r = call(handler, "/" + c.id + "/video?jpeg");
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "image/jpeg");
        const auto size = jpegHeader(bodyOf(r));
        ASSERT_TRUE(size) << c.id;
        EXPECT_EQ(size->width, c.w);
        EXPECT_EQ(size->height, c.h);
    }
}

TEST_F(Handler, MultipartCarriesAFrameAndMovingZones) {
    const Reply r = call(handler, "/arc/video?info");
    ASSERT_EQ(r.status, 200);
    // The capture window tests "image/jpeg" and "text/xml" on the whole type before "multipart".
    EXPECT_NE(r.contentType.find("multipart"), std::string::npos);
    EXPECT_EQ(r.contentType.find("image/"), std::string::npos);
    EXPECT_EQ(r.contentType.find("text/xml"), std::string::npos);

    const auto parts = splitMultipart(bodyOf(r));
    ASSERT_EQ(parts.size(), 2u);
    // The leading space is expected: splitMultipart keeps the text after the header's colon as it
    // stands.
    EXPECT_EQ(parts[0].contentType, " image/jpeg");
    const auto size = jpegHeader(parts[0].body);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 320);
    EXPECT_EQ(parts[1].contentType, " text/xml");
    const XmlDocument doc = XmlDocument::parse(parts[1].body);
    const XmlNode detector = doc.documentElement().child("MotionDetector");
    ASSERT_TRUE(detector);
    // Without this check an empty zone list would pass, since the loop below would have nothing to
    // test.
    ASSERT_GE(detector.childCount(), 1u);
    for (const XmlNode& zone : detector.children()) {
        // value() throws on a missing attribute and stoi on text that is no number, so either one
        // fails the test.
        const int x = std::stoi(zone.attribute("x").value()), y = std::stoi(zone.attribute("y").value());
        const int w = std::stoi(zone.attribute("width").value()), h = std::stoi(zone.attribute("height").value());
        // Zones are in pixels of this object's 320 by 240 picture. One that just touches the right
        // edge, such as x 300 with width 20, is still inside.
        EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= 320 && y + h <= 240);
    }
}

TEST(SimZones, MoveFromFrameToFrame) {
    EXPECT_NE(motionZones(640, 480, 1).front().x, motionZones(640, 480, 2).front().x);
    // Steps of 37 sample 55 frame numbers from 0 to 1998, enough to catch zones that drift over an
    // edge without trying all 2000.
    for (std::uint64_t n = 0; n < 2000; n += 37)
        for (const Zone& z : motionZones(640, 480, n))
            EXPECT_TRUE(z.x >= 0 && z.y >= 0 && z.x + z.width <= 640 && z.y + z.height <= 480) << n;
}

TEST_F(Handler, CompressedFrameHeaderAndData) {
    const Reply r = call(handler, "/frame/video?jpeg");
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.contentType.find("image/"), std::string::npos);
    // The data is a JPEG picture, yet the type must not say so: clients take "image/jpeg" to mean
    // a plain picture, and here a 40-byte bitmap header comes first.
    EXPECT_EQ(r.contentType.find("image/jpeg"), std::string::npos);
    const std::string b = bodyOf(r);
    ASSERT_GT(b.size(), 40u);
    // Joins four bytes, lowest first. The casts to unsigned char keep a high byte from being
    // sign-extended, and those to a 32-bit type make the shift by 24 well defined.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
    };
    EXPECT_EQ(u32(0), 40u);
    EXPECT_EQ(u32(4), 160u);
    EXPECT_EQ(u32(8), 120u);
    EXPECT_EQ(b.substr(16, 4), "MJPG");
    // The header's size field must match the bytes that really follow it.
    EXPECT_EQ(u32(20), b.size() - 40);
    EXPECT_TRUE(jpegHeader(b.substr(40))); // an MJPG frame is a JPEG picture
}

// --- archive -----------------------------------------------------------------------------------

TEST_F(Handler, RangesDocumentAndArchiveFrames) {
    const std::int64_t now = nowLocalMs();
    // The window runs from two days back to one day ahead. Its future part is there on purpose, so
    // that the check on the ranges' ends has something to catch.
    const std::int64_t begin = now - 2 * 86400000LL, end = now + 86400000LL;
    const Reply r = call(handler, "/arc/ranges?begin=" + std::to_string(begin) + "&end=" + std::to_string(end) +
                                      "&interval=3600000");
    // Taken after the call, because the recording may have grown while the answer was being made;
    // the earlier time could be too strict a bound.
    const std::int64_t answeredBy = nowLocalMs();
    ASSERT_EQ(r.status, 200);
    ASSERT_NE(r.contentType.find("text/xml"), std::string::npos);
    const XmlDocument doc = XmlDocument::parse(bodyOf(r));
    std::vector<TimeRange> ranges;
    for (const XmlNode& c : doc.documentElement().children())
        ranges.push_back({std::stoll(c.attribute("begin").value()), std::stoll(c.attribute("end").value())});
    ASSERT_GT(ranges.size(), 10u);
    for (const TimeRange& t : ranges) {
        EXPECT_LT(t.begin, t.end);
        EXPECT_GE(t.begin, begin);
        EXPECT_LE(t.end, answeredBy); // nothing recorded after the answer was made
        // The end is exclusive, hence the minus one. A range from 3600000 to 7200000 fills hour 1:
        // 7199999 / 3600000 is 1, while 7200000 / 3600000 would give 2.
        EXPECT_EQ(t.begin / 3600000, (t.end - 1) / 3600000); // one bucket each
    }

    // Frame 0 of a range is its first recorded moment; playing on runs out at the recorded end.
    const TimeRange first = ranges.front();
    const std::string tail = "/arc/video?jpeg&begin=" + std::to_string(first.begin) + "&skip=";
    Reply frame = call(handler, tail + "0");
    ASSERT_EQ(frame.status, 200);
    EXPECT_EQ(frame.contentType, "image/jpeg");
    EXPECT_TRUE(jpegHeader(bodyOf(frame)));
    // The number of the last frame that starts before the exclusive end. A range exactly ten ticks
    // long has frames 0 to 9: one less than its length, divided by the tick, gives 9.
    const std::int64_t lastSkip = (first.end - 1 - first.begin) / FrameStore::kTickMs;
    EXPECT_EQ(call(handler, tail + std::to_string(lastSkip)).status, 200);
    // A minute past the recorded end lies in a gap: stretches are at least two minutes apart.
    EXPECT_EQ(call(handler, tail + std::to_string(lastSkip + 60000 / FrameStore::kTickMs)).status, 404);
}

// --- faults ------------------------------------------------------------------------------------

struct FaultCase {
    // Written as on the command line: the fault's name, an argument after ":" where it takes one,
    // and after "@" the endpoints it is limited to.
    std::string option;
    std::string target;
    std::function<void(const Reply&)> check;
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

// The fault is given to the handler as a whole, not to one object of the site, and a new site and
// handler are built for each case.
TEST_P(Faults, ShapeTheReply) {
    auto site = loadSite();
    RequestHandler handler(*site, {parseFaultOption(GetParam().option)});
    GetParam().check(call(handler, GetParam().target));
}

// Most cases request an endpoint the fault covers and look for its effect. Two check the limit
// instead: "status:500@archive" leaves a live frame at 200, and "drop@info" leaves a plain JPEG
// request alone. Latency, stall, trickle and drop appear only as fields of the Reply, so these
// tests do not have to wait for them.
INSTANTIATE_TEST_SUITE_P(
    Sim, Faults,
    ::testing::Values(
        FaultCase{"status:302@scripts", "/arc/",
                  [](const Reply& r) {
                      EXPECT_EQ(r.status, 302);
                      ASSERT_FALSE(r.headers.empty());
                      // A redirect without a target would be of no use to a client, so the handler
                      // has to add the header to the bare status.
                      EXPECT_EQ(r.headers[0].first, "Location");
                  }},
        FaultCase{"status:401@video", "/arc/video?jpeg", [](const Reply& r) { EXPECT_EQ(r.status, 401); }},
        FaultCase{"status:404", "/enum/all", [](const Reply& r) { EXPECT_EQ(r.status, 404); }},
        FaultCase{"status:500@config", "/arc/config", [](const Reply& r) { EXPECT_EQ(r.status, 500); }},
        FaultCase{"status:500@archive", "/arc/video?jpeg", [](const Reply& r) { EXPECT_EQ(r.status, 200); }},
        FaultCase{"content-type:text/html@config", "/door/config",
                  [](const Reply& r) {
                      EXPECT_EQ(r.contentType, "text/html");
                      // Only the type is replaced; the body is still the object's configuration.
                      EXPECT_NE(bodyOf(r).find("<state type=\"bool\""), std::string::npos);
                  }},
        FaultCase{"content-type:", "/arc/video?jpeg", [](const Reply& r) { EXPECT_EQ(r.contentType, ""); }},
        FaultCase{"malformed-xml@enum", "/enum/all",
                  [](const Reply& r) {
                      // The fault lies in the body alone: the status still reports success, so a
                      // client finds out only when it parses.
                      EXPECT_EQ(r.status, 200);
                      EXPECT_THROW(ParseObjectTree(bodyOf(r)), Error);
                  }},
        FaultCase{"malformed-xml@ranges", "/arc/ranges?begin=0&end=1&interval=1",
                  [](const Reply& r) { EXPECT_THROW(XmlDocument::parse(bodyOf(r)), Error); }},
        FaultCase{"truncated-jpeg", "/arc/video?jpeg",
                  [](const Reply& r) {
                      EXPECT_EQ(r.contentType, "image/jpeg");
                      EXPECT_TRUE(jpegHeader(bodyOf(r))); // readable header, missing data
                      // FF D9 is the marker that ends a JPEG; a picture that was cut off must not
                      // finish with it.
                      EXPECT_NE(bodyOf(r).substr(bodyOf(r).size() - 2), "\xFF\xD9");
                  }},
        FaultCase{"damaged-jpeg@video", "/arc/video?jpeg",
                  [](const Reply& r) {
                      // The start marker stays intact, so a check of the first two bytes passes
                      // while reading the header fails.
                      EXPECT_EQ(bodyOf(r).substr(0, 2), "\xFF\xD8");
                      EXPECT_FALSE(jpegHeader(bodyOf(r)));
                  }},
        FaultCase{"extraneous-jpeg@video", "/arc/video?jpeg",
                  [](const Reply& r) {
                      const std::string body = bodyOf(r);
                      // FF DA starts the scan data. The four extra bytes must stand directly
                      // before it, after the header segments, and the picture must still begin
                      // with its start marker.
                      const auto sos = body.find("\xFF\xDA");
                      ASSERT_NE(sos, std::string::npos);
                      EXPECT_EQ(body.substr(0, 2), "\xFF\xD8");
                      EXPECT_EQ(body.substr(sos - 4, 4), "\x01\x02\x03\x04");
                  }},
        FaultCase{"trickle:1000@video", "/arc/video?jpeg", [](const Reply& r) { EXPECT_EQ(r.trickleMs, 1000); }},
        FaultCase{"latency:250", "/arc/", [](const Reply& r) { EXPECT_EQ(r.latencyMs, 250); }},
        FaultCase{"stall:100@scripts", "/arc/", [](const Reply& r) { EXPECT_EQ(r.stallMs, 100); }},
        FaultCase{"drop@info", "/arc/video?info", [](const Reply& r) { EXPECT_TRUE(r.drop); }},
        FaultCase{"drop@info", "/arc/video?jpeg", [](const Reply& r) { EXPECT_FALSE(r.drop); }}));

// The fixture's handler has no faults of its own, so the 500 comes from the faults the site file
// gives this object. Its configuration still answers normally.
TEST_F(Handler, SourceFaultsApplyToTheirEndpointsOnly) {
    EXPECT_EQ(call(handler, "/faulty/").status, 500);
    EXPECT_EQ(call(handler, "/faulty/config").status, 200);
}

// Covers a missing argument, one that is no number or out of range, an argument where none is
// allowed, and unknown names of faults and endpoints. "content-type" without a colon is refused,
// while "content-type:" above is accepted and means an empty type.
TEST(SimFaultOption, RejectsWhatItDoesNotKnow) {
    for (const char* bad : {"status", "status:abc", "status:42", "latency:-1", "drop:1", "nonsense", "status:500@nowhere",
                            "content-type", "status:100", "trickle", "trickle:0"})
        EXPECT_THROW(parseFaultOption(bad), std::invalid_argument) << bad;
    // Endpoints are bits of one mask, so a list separated by commas becomes their union.
    EXPECT_EQ(parseFaultOption("stall:5@video,info").endpoints,
              static_cast<unsigned>(Endpoint::Video) | static_cast<unsigned>(Endpoint::Info));
}

} // namespace
} // namespace orvane::sim::test
