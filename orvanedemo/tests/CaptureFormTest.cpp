#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "UCaptureForm.h"
#include "orvane/Error.h"
#include "orvane/HttpClient.h"
#include "orvane/XmlDocument.h"
#include "orvane/sim/SimProcess.h"
#include "orvane/vfw/ImageDecompress.h"
#include "support/GuiHelpers.h"
#include "support/TestJpeg.h"

using orvane::demo::testing::DataFile;
using orvane::sim::SimProcess;

namespace {

const QRegularExpression kDone("^Connecting To server \\.\\.\\. Done! \\d+ bytes recived\\.$");

// A capture window of its own, with its scratch file in a temporary directory.
struct CaptureFixture {
    QTemporaryDir dir;
    std::shared_ptr<orvane::demo::ProxyTexts> proxy = std::make_shared<orvane::demo::ProxyTexts>();
    std::unique_ptr<TCaptureForm> form = std::make_unique<TCaptureForm>(nullptr, proxy, dir.path());
    int shown = 0;

    CaptureFixture()
    {
        QObject::connect(form.get(), &TCaptureForm::responseShown, form.get(), [this] { ++shown; });
        form->show();
    }
    // Polls url until one response has been shown, then closes the window (waiting for the worker).
    void captureOnce(const std::string& url)
    {
        form->Capture(url);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown > 0; }, 15000)) << form->StatusText().toStdString();
        form->close();
    }
    QString caption() const { return form->findChild<QGroupBox*>("ImageGroupBox")->title(); }
    QWebEngineView* browser() const { return form->findChild<QWebEngineView*>("WebBrowser"); }
};

std::string objectUrl(const SimProcess& sim, const std::string& tail)
{
    return "http://" + sim.host() + ":" + sim.port() + "/" + tail;
}

SimProcess siteSim()
{
    return SimProcess({"--site", DataFile("site.xml")});
}

bool isPureRed(QRgb p) { return qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0; }

} // namespace

TEST(CaptureForm, JpegFrameIsDrawnAndTheCaptionShowsItsType)
{
    SimProcess sim = siteSim();
    CaptureFixture f;
    f.captureOnce(objectUrl(sim, "cam%201/video?jpeg"));
    EXPECT_TRUE(kDone.match(f.form->StatusText()).hasMatch()) << f.form->StatusText().toStdString();
    EXPECT_EQ(f.form->Picture().size(), QSize(64, 48));
    EXPECT_EQ(f.caption(), "image/jpeg");
    EXPECT_EQ(f.form->Thread(), nullptr);
    EXPECT_FALSE(f.form->isVisible());
}

TEST(CaptureForm, XmlBodyIsWrittenToTheTemporaryFileAndShown)
{
    SimProcess sim = siteSim();
    CaptureFixture f;
    QList<bool> loads;
    QObject::connect(f.browser(), &QWebEngineView::loadFinished, [&](bool ok) { loads << ok; });
    f.captureOnce(objectUrl(sim, "Orvane.Video/enum"));
    EXPECT_TRUE(kDone.match(f.form->StatusText()).hasMatch()) << f.form->StatusText().toStdString();
    EXPECT_EQ(f.caption(), "Image");

    orvane::HttpClient client(orvane::RequestSettings{});
    const std::string expected = client.Get(objectUrl(sim, "Orvane.Video/enum")).Body;
    QFile file(f.form->TempFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), expected);
    EXPECT_EQ(f.form->TempFileName(), f.dir.filePath("_Temp.xml"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.browser()->url() == QUrl::fromLocalFile(f.form->TempFileName()); },
                                5000));
    // The locked-down view still renders the file: its text reaches the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loads.isEmpty(); }, 20000));
    EXPECT_TRUE(loads.last()) << loads.size();
    // Shared with the callback, which a page that goes first answers late, with nothing.
    auto text = std::make_shared<QString>();
    f.browser()->page()->toPlainText([text](const QString& t) { *text = t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text->isEmpty(); }, 20000));
    EXPECT_TRUE(text->contains("grp1")) << text->toStdString();
}

TEST(CaptureForm, MultipartFrameGetsItsZonesDrawnInRed)
{
    SimProcess sim = siteSim();
    CaptureFixture f;
    // Check inside the hand-over, while picture and zones belong to the same response.
    std::optional<QRect> zone;
    bool leftEdgeRed = false;
    bool rightEdgeRed = false;
    QObject::connect(f.form.get(), &TCaptureForm::responseShown, f.form.get(), [&] {
        if (zone)
            return;
        const auto doc = orvane::XmlDocument::parse(f.form->LastXml());
        const orvane::XmlNode first = doc.documentElement().child("MotionDetector").firstChild();
        auto value = [&](const char* name) { return std::stoi(first.attribute(name).value()); };
        zone = QRect(value("x"), value("y"), value("width"), value("height"));
        const QImage& picture = f.form->Picture();
        // The other zone, drawn later, may cover part of this one's edges: red somewhere along
        // each edge is enough (the frame itself has no pure red).
        const auto redAlong = [&](int x) {
            x = std::clamp(x, 0, picture.width() - 1);
            for (int y = std::max(zone->y(), 0); y < std::min(zone->y() + zone->height(), picture.height()); ++y)
                if (isPureRed(picture.pixel(x, y)))
                    return true;
            return false;
        };
        leftEdgeRed = redAlong(zone->x());
        rightEdgeRed = redAlong(zone->x() + zone->width());
    });
    f.captureOnce(objectUrl(sim, "Orvane.Video/Cameras/Door%201/video?info"));
    ASSERT_TRUE(zone.has_value()) << f.form->StatusText().toStdString();
    EXPECT_TRUE(leftEdgeRed);
    EXPECT_TRUE(rightEdgeRed);
    EXPECT_EQ(f.caption(), " image/jpeg"); // the blank after the part header's colon stays
    EXPECT_EQ(f.form->Picture().size(), QSize(64, 48));
    QFile file(f.form->TempFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), f.form->LastXml());
    EXPECT_NE(f.form->LastXml().find("<MotionDetector>"), std::string::npos);
}

class CaptureFormCodec : public ::testing::TestWithParam<const char*> {};

TEST_P(CaptureFormCodec, CompressedFrameIsShownTheWayItsHeaderDeclares)
{
    SimProcess sim = siteSim();
    const std::string url = objectUrl(sim, std::string("frame-") + GetParam() + "/video?jpeg");
    CaptureFixture f;
    f.captureOnce(url);
    EXPECT_TRUE(kDone.match(f.form->StatusText()).hasMatch()) << f.form->StatusText().toStdString();
    EXPECT_EQ(f.caption(), "image/x-orvane-frame");

    // The same frame decoded and read the way its header says: bottom row first.
    orvane::HttpClient client(orvane::RequestSettings{});
    const std::string body = client.Get(url).Body;
    const auto dib = orvane::vfw::ImageDecompress(
        std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    ASSERT_TRUE(dib.has_value());
    QByteArray file("BM\0\0\0\0\0\0\0\0\x36\0\0\0", 14);
    file.append(reinterpret_cast<const char*>(dib->data()), static_cast<qsizetype>(dib->size()));
    QImage asDeclared;
    ASSERT_TRUE(asDeclared.loadFromData(file, "BMP"));
    const QImage shown = f.form->Picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(64, 48));
    EXPECT_EQ(shown, asDeclared.convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(shown, asDeclared.convertToFormat(QImage::Format_RGB32).mirrored(false, true));
}

INSTANTIATE_TEST_SUITE_P(Codecs, CaptureFormCodec,
                         ::testing::Values("MJPG", "cvid", "CRAM", "FMP4", "XVID", "DIV3", "H264"));

TEST(CaptureForm, FailureEndsPollingUntilTheWindowIsClosed)
{
    SimProcess sim = siteSim();
    CaptureFixture f;
    f.form->Capture(objectUrl(sim, "cam-500/video?jpeg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.form->Thread()->isFinished(); }, 15000));
    // QTRY_* macros report to QtTest, not to this suite: a bounded wait and a check of our own.
    const QString failed = QStringLiteral("Connecting To server ... Failed! HTTP/1.1 500 Internal Server Error");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.form->StatusText() == failed; }, 5000))
        << f.form->StatusText().toStdString();

    f.form->Capture(objectUrl(sim, "cam%201/video?jpeg")); // an ended worker is not restarted
    EXPECT_TRUE(f.form->Thread()->isFinished());
    EXPECT_EQ(f.shown, 0);

    f.form->close();
    EXPECT_EQ(f.form->Thread(), nullptr);
    f.form->show();
    f.captureOnce(objectUrl(sim, "cam%201/video?jpeg"));
    EXPECT_TRUE(kDone.match(f.form->StatusText()).hasMatch()) << f.form->StatusText().toStdString();
}

TEST(CaptureForm, StoppedServerEndsPollingWithTheConnectionError)
{
    SimProcess sim = siteSim();
    CaptureFixture f;
    f.form->Capture(objectUrl(sim, "cam%201/video?jpeg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shown > 0; }, 15000));
    sim.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.form->Thread()->isFinished(); }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.form->StatusText().startsWith("Connecting To server ... Failed! "); }, 5000))
        << f.form->StatusText().toStdString();
}

TEST(CaptureForm, CloseWaitsForTheRequestInFlightAndStillShowsItsResponse)
{
    // A server of our own, so the test knows when the request has arrived and decides when the
    // answer goes out: inside the close's wait.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { peer = server.nextPendingConnection(); });
    CaptureFixture f;
    f.form->Capture("http://127.0.0.1:" + std::to_string(server.serverPort()) + "/x/enum");
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer != nullptr && peer->bytesAvailable() > 0; }, 10000));

    QTimer::singleShot(0, [&] {
        peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-none\r\nContent-Length: 5\r\n"
                    "Connection: close\r\n\r\nhello");
        peer->flush();
    });
    f.form->close(); // returns only after the worker has ended
    EXPECT_EQ(f.form->Thread(), nullptr);
    EXPECT_EQ(f.shown, 1);
    EXPECT_EQ(f.form->StatusText(), "Connecting To server ... Done! 5 bytes recived.");
}

// The window ends its worker within a second whatever the server does; the bound leaves room
// for a loaded machine and lies far below the 60 s read time-out of a worker left to run out.
TEST(CaptureForm, CloseAndOwnersEndAreBoundedAgainstATricklingServer)
{
    SimProcess sim({"--site", DataFile("site.xml"), "--fault", "trickle:1000@video"});
    constexpr auto kBound = std::chrono::milliseconds(2000);
    CaptureFixture f;
    f.form->Capture(objectUrl(sim, "cam%201/video?jpeg"));
    QTest::qWait(300); // into the answer (the test holds as well if the request has not begun)
    auto start = std::chrono::steady_clock::now();
    f.form->close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
    EXPECT_EQ(f.form->Thread(), nullptr);
    EXPECT_EQ(f.shown, 0);
    EXPECT_FALSE(f.form->StatusText().contains("Failed")); // an abort on purpose is no failure

    // The main window owns the capture window and ends it with itself.
    QTemporaryDir dir;
    auto owner = std::make_unique<QWidget>();
    auto* form = new TCaptureForm(owner.get(), std::make_shared<orvane::demo::ProxyTexts>(), dir.path());
    form->Capture(objectUrl(sim, "cam%201/video?jpeg"));
    QTest::qWait(300);
    start = std::chrono::steady_clock::now();
    owner.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
}

TEST(CaptureForm, FrameWithStrayBytesBeforeAMarkerIsDrawn)
{
    SimProcess sim({"--site", DataFile("site.xml"), "--fault", "extraneous-jpeg@video"});
    CaptureFixture f;
    f.captureOnce(objectUrl(sim, "cam%201/video?jpeg"));
    EXPECT_TRUE(kDone.match(f.form->StatusText()).hasMatch()) << f.form->StatusText().toStdString();
    EXPECT_EQ(f.form->Picture().size(), QSize(64, 48));
}

TEST(CaptureForm, DestructionWhilePollingStopsTheWorkerAndRemovesTheTemporaryFile)
{
    SimProcess sim = siteSim();
    QTemporaryDir dir;
    const QString path = dir.filePath("_Temp.xml");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    auto proxy = std::make_shared<orvane::demo::ProxyTexts>();
    auto form = std::make_unique<TCaptureForm>(nullptr, proxy, dir.path());
    EXPECT_EQ(QFileInfo(path).size(), 0); // replaced at creation
    int shown = 0;
    QObject::connect(form.get(), &TCaptureForm::responseShown, [&] { ++shown; });
    form->Capture(objectUrl(sim, "Orvane.Video/enum"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown > 0; }, 15000));
    form.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(CaptureForm, ScratchFileLivesBesideTheProgramByDefault)
{
    auto form = std::make_unique<TCaptureForm>(nullptr, std::make_shared<orvane::demo::ProxyTexts>());
    EXPECT_EQ(form->TempFileName(), QCoreApplication::applicationDirPath() + "/_Temp.xml");
    EXPECT_TRUE(QFileInfo::exists(form->TempFileName()));
    form.reset();
}

TEST(CaptureForm, DispatchFollowsTheContentTypeOrder)
{
    CaptureFixture f;
    const std::string xml = R"(<info><MotionDetector><z x="1" y="1" width="4" height="4"/></MotionDetector></info>)";
    f.form->Parse("multipart/mixed; type=\"text/xml\"", xml); // text/xml wins over multipart
    EXPECT_EQ(f.form->LastXml(), xml);
    f.form->Parse("IMAGE/jpeg", "junk"); // matches nothing
    EXPECT_EQ(f.caption(), "Image");
    f.form->Parse("image/JPEG", "junk"); // a frame for the codec layer, which has none for it
    EXPECT_EQ(f.caption(), "image/JPEG");
    EXPECT_TRUE(f.form->Picture().isNull());
    EXPECT_THROW(f.form->Parse("image/jpeg", "junk"), orvane::Error);
}

TEST(CaptureForm, CaptureWhilePollingReaddressesTheSameWorker)
{
    SimProcess sim = siteSim();
    CaptureFixture f;
    f.form->Capture(objectUrl(sim, "cam%201/video?jpeg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shown > 0; }, 15000));
    const TCaptureThread* worker = f.form->Thread();
    f.form->Capture(objectUrl(sim, "frame-MJPG/video?jpeg"));
    EXPECT_EQ(f.form->Thread(), worker);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.caption() == "image/x-orvane-frame"; }, 15000));
    f.form->close();
}

TEST(CaptureForm, DeeplyNestedMultipartIsNotOpenedPastALimit)
{
    CaptureFixture f;
    const std::string jpeg = orvane::demo::testing::EncodeJpeg(orvane::demo::testing::RedOverBlue(16, 8));
    auto nest = [](std::string type, std::string body, int levels) {
        for (int i = 0; i < levels; ++i) {
            body = "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            type = "multipart/mixed";
        }
        return body;
    };
    f.form->Parse("multipart/mixed", nest("image/jpeg", jpeg, 3));
    EXPECT_EQ(f.form->Picture().size(), QSize(16, 8));
    f.form->Parse("multipart/mixed", nest("image/jpeg", orvane::demo::testing::EncodeJpeg(
                                                           orvane::demo::testing::RedOverBlue(8, 8)), 5000));
    EXPECT_EQ(f.form->Picture().size(), QSize(16, 8)); // too deep: not reached, and no crash
}

TEST(CaptureForm, XmlViewEndsOnTheNewestBodyWhenBodiesComeFasterThanItLoads)
{
    CaptureFixture f;
    int navigations = 0;
    QObject::connect(f.browser(), &QWebEngineView::loadStarted, [&] { ++navigations; });
    // A body every 5 ms for half a second, as a fast server's frames would come.
    for (int i = 0; i < 100; ++i) {
        f.form->Parse("text/xml", "<a>body " + std::to_string(i) + "</a>");
        QTest::qWait(5);
    }
    f.form->Parse("text/xml", "<a>second</a>");
    // Shared with the callbacks: a question still pending when the test ends is answered, with
    // nothing, as the page goes, after this function's own variables are gone.
    struct Answer {
        QString text;
        bool asked = false;
    };
    auto answer = std::make_shared<Answer>();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!answer->asked) { // one question at a time
                answer->asked = true;
                f.browser()->page()->toPlainText([answer](const QString& t) {
                    answer->text = t;
                    answer->asked = false;
                });
            }
            return answer->text.contains("second");
        },
        20000))
        << answer->text.toStdString();
    // The browser follows at its own pace, not once per body.
    EXPECT_LE(navigations, 10);
}

namespace {

// Run in a child process (below): quits the application's own loop while close() waits.
void closeWhileTheApplicationQuits()
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { peer = server.nextPendingConnection(); });
    CaptureFixture f;
    f.form->Capture("http://127.0.0.1:" + std::to_string(server.serverPort()) + "/x/enum");
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer != nullptr && peer->bytesAvailable() > 0; }, 10000));

    // Inside the application's own loop, so that quit() takes effect while close() waits; the
    // answer goes out only after the quit.
    bool closed = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QCoreApplication::quit();
            QTimer::singleShot(0, [&] {
                peer->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                            "Connection: close\r\n\r\nok");
                peer->flush();
            });
        });
        f.form->close();
        closed = true;
    });
    QCoreApplication::exec();
    EXPECT_TRUE(closed);
    EXPECT_EQ(f.form->Thread(), nullptr);
    EXPECT_EQ(f.form->StatusText(), "Connecting To server ... Done! 2 bytes recived.");
}

// Runs `test` and ends the process with its outcome. A child of a death test reports nothing
// itself, so its failures go to the standard error, which the parent shows when the child fails.
[[noreturn]] void runAndExit(void (*test)())
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        test();
    }
    int failures = 0;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (result.failed()) {
            ++failures;
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name(), result.line_number(), result.message());
        }
    }
    // Without unwinding: the application the child was started with goes with the process.
    std::fflush(stderr);
    std::_Exit(failures == 0 ? 0 : 1);
}

// The child leaves by _Exit, past the sanitizers' own exit codes: their reports are read from its
// standard error instead.
class HoldsNoSanitizerReport final : public ::testing::MatcherInterface<const std::string&> {
public:
    bool MatchAndExplain(const std::string& text, ::testing::MatchResultListener*) const override
    {
        return text.find("Sanitizer") == std::string::npos && text.find("runtime error") == std::string::npos;
    }
    void DescribeTo(std::ostream* out) const override { *out << "holds no sanitizer report"; }
};

} // namespace

// A quit cannot be undone in a process (the application announces its end, and the browser
// engine takes that as its own), so it happens in a fresh child process that runs this test
// alone (not a fork of this one and its threads): the test passes on its own and in any order,
// and leaves nothing behind for the tests after it.
TEST(CaptureFormQuit, CloseStillWaitsWhenTheApplicationQuitsMeanwhile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAndExit(&closeWhileTheApplicationQuits), ::testing::ExitedWithCode(0),
                ::testing::Matcher<const std::string&>(new HoldsNoSanitizerReport));
}
