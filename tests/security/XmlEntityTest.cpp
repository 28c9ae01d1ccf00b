// Hostile documents for every XML reader of the programs: an entity-expansion bomb and entities
// or a DTD naming a local file or a local HTTP address. Whatever the reader yields must show that
// nothing was expanded, no file was read and no connection was made.
#include <QCoreApplication>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <functional>
#include <string>

#include "MotionZones.h"
#include "orvane/RangesDocument.h"
#include "orvane/ScriptsList.h"
#include "orvane/Error.h"
#include "orvane/ObjectTree.h"

namespace {

// What a reader made of a document, as one text; "error" when it refused the document.
using Reader = std::function<std::string(const std::string& prolog, const std::string& value)>;

// Feeds the same set of documents to four XML readers and compares what comes out. Each adapter
// places the prolog before a small document that its reader understands, inserts the value where
// the reader looks, and reduces the result to one string. readOrError() turns a refusal into the
// string "error", so refusing and ignoring an entity can be judged alike. The fixture supplies a
// file holding the payload and a listening local socket, and the test compares each yield with
// that of the payload written plainly.
std::string objectTree(const std::string& prolog, const std::string& value)
{
    const orvane::XmlDocument document = orvane::ParseObjectTree(
        prolog + "<site><name>" + value + "</name><servers><service><clsid>S</clsid><moniker>s</moniker>"
                 "<description>" + value + "</description><children><child><moniker>c</moniker><description>C"
                 "</description><grandchildren><grandchild><moniker>" + value + "</moniker><description>" + value +
                 "</description><videosignal>true</videosignal></grandchild></grandchildren></child></children>"
                 "</service></servers></site>");
    std::string seen;
    // Only the walk is guarded here. A parse error leaves the function and becomes "error" in
    // readOrError(), while a failed walk is noted so that the second walk still adds its yield.
    try {
        orvane::WalkObjectTreeFixed(document.documentElement(),
                                    {[&](const std::string& caption) { seen += caption + '|'; },
                                     [&](const orvane::ObjectEntry& e) { seen += e.NamePath + '|' + e.Moniker + '|'; }});
    } catch (const orvane::Error&) {
        seen += "walk error|";
    }
    orvane::WalkGrandchildren(document.documentElement(),
                              [&](const orvane::XmlNode&, const std::string& d, const std::string& path) {
                                  seen += d + '|' + path + '|';
                              });
    return seen;
}

// The value is offered both as an attribute and as element text. The result holds just the two
// flags, so a payload shows only if it switches one of them on.
std::string scriptsList(const std::string& prolog, const std::string& value)
{
    const auto list = orvane::ReadScriptsList(
        {prolog + "<a><scripts><s name=\"" + value + "\"/><s>" + value + "</s></scripts></a>", "text/xml"});
    return std::string(list.Video ? "video " : "") + (list.Ranges ? "ranges" : "");
}

// The value becomes both ends of one range, and the numbers read are printed back. If no range is
// accepted, the result is an empty string.
std::string ranges(const std::string& prolog, const std::string& value)
{
    const orvane::XmlDocument document =
        orvane::XmlDocument::parse(prolog + "<ranges><r begin=\"" + value + "\" end=\"" + value + "\"/></ranges>");
    std::string seen;
    for (const auto& range : orvane::ReadRanges(document.documentElement()))
        seen += std::to_string(range.BeginMs) + ' ' + std::to_string(range.EndMs) + '|';
    return seen;
}

std::string motionZones(const std::string& prolog, const std::string& value)
{
    QImage frame(8, 8, QImage::Format_RGB32);
    // A new QImage has uninitialized pixels, so it is filled before anything draws on it.
    frame.fill(Qt::black);
    // The value is the x position only. With x = 1 the 2 by 2 zone lies well inside the 8 by 8
    // frame, and the count of drawn zones is the yield.
    const int drawn = orvane::demo::DrawMotionZones(
        frame, prolog + "<info><MotionDetector><z x=\"" + value + "\" y=\"1\" width=\"2\" height=\"2\"/>"
                        "</MotionDetector></info>");
    return "zones " + std::to_string(drawn);
}

// Only orvane::Error counts as a refusal. Any other exception passes through and fails the test.
std::string readOrError(const Reader& reader, const std::string& prolog, const std::string& value)
{
    try {
        return reader(prolog, value);
    } catch (const orvane::Error&) {
        return "error";
    }
}

// A reader with the payload suited to it. The payload must give a different yield when written
// plainly than when hidden behind an entity; the test asserts this first.
struct ReaderCase {
    const char* name;
    Reader read;
    // A value that changes what the reader yields when it arrives through an entity.
    const char* payload;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class XmlSecurityTest : public ::testing::TestWithParam<ReaderCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        secret = dir.filePath(QStringLiteral("secret.txt")).toStdString();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a reader runs. No newline is added, so the file's content equals the payload exactly.
        std::ofstream(secret) << GetParam().payload;
        // Port 0 lets the system pick a free port, which is then built into the url.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        url = "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/x";
    }

    // libxml2 connects synchronously, so a fetch would sit in the listen queue by now.
    bool anyConnection() { return server.waitForNewConnection(0) || server.hasPendingConnections(); }

    QTemporaryDir dir;
    QTcpServer server;
    std::string secret;
    std::string url;
};

// Takes two reference yields first, then runs the hostile prologs through one reader. A refusal
// passes as well as a yield without the payload.
TEST_P(XmlSecurityTest, NothingIsExpandedReadOrFetched)
{
    const ReaderCase& reader = GetParam();
    // What the reader makes of the payload written plainly: the yield a leak would show.
    const std::string leaked = readOrError(reader.read, "", reader.payload);
    // A harmless entity shows how this reader treats references. If that matched the plain
    // payload, the comparisons below could not reveal an expansion.
    const std::string unexpanded = readOrError(reader.read, "<!DOCTYPE a [<!ENTITY e \"x\">]>", "&e;");
    ASSERT_NE(leaked, unexpanded) << "the payload must make a visible difference";

    // Each level refers ten times to the one below, so l1 stands for 10 payloads, l2 for 100 and
    // l9 for 10^9. With the six letters of "LEAKED" that would be about 6 GB of text.
    std::string bomb = "<!DOCTYPE a [<!ENTITY l0 \"" + std::string(reader.payload) + "\">";
    for (int i = 1; i <= 9; ++i) {
        bomb += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            bomb += "&l" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]>";
    // Pairs of prolog and inserted value. A parameter entity such as %p; is used inside the DTD
    // itself, so its document can carry a plain "x". For the url entries the main evidence is the
    // connection check after the loop.
    const std::string prologs[][2] = {
        {bomb, "&l9;"},
        {"<!DOCTYPE a [<!ENTITY e \"" + std::string(reader.payload) + "\">]>", "&e;"},
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]>", "&e;"},
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"" + secret + "\">]>", "&e;"},
        {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + secret + "\">%p;]>", "x"},
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"" + url + "\">]>", "&e;"},
        {"<!DOCTYPE a SYSTEM \"" + url + "\">", "&e;"},
        {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + url + "\">%p;]>", "&e;"},
    };
    for (const auto& [prolog, value] : prologs) {
        const std::string seen = readOrError(reader.read, prolog, value);
        EXPECT_NE(seen, leaked) << reader.name << ": " << prolog.substr(0, 80);
        // Two payloads in a row would betray a partial expansion of the nested entities, which the
        // comparison with a single payload would miss. The size limit below catches growth in
        // other forms.
        EXPECT_EQ(seen.find(reader.payload + std::string(reader.payload)), std::string::npos) << reader.name;
        EXPECT_LT(seen.size(), 1000u) << reader.name;
    }
    // One check after the loop covers all the documents, since nothing accepts connections in
    // between and an earlier attempt would still be queued.
    EXPECT_FALSE(anyConnection()) << reader.name << ": a reader fetched an address";
}

// Payloads follow what the adapters can show: free text for names, a script name for the flags,
// and numbers for range ends and a coordinate.
INSTANTIATE_TEST_SUITE_P(Readers, XmlSecurityTest,
                         ::testing::Values(ReaderCase{"ObjectTree", objectTree, "LEAKED"},
                                           ReaderCase{"ScriptsList", scriptsList, "video"},
                                           ReaderCase{"Ranges", ranges, "1000"},
                                           ReaderCase{"MotionZones", motionZones, "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Defined here because QCoreApplication must exist before the fixtures open their sockets. The
// exit code is nonzero if a test fails.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // for the listening socket
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
