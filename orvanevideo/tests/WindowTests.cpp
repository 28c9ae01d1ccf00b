// The windows against a scripted in-process server: the search, the live view, the archive
// ranges and playback, and the release of closed windows with their workers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QThread>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "orvane/qt/testing/ManualCheck.h"
#include "ArchiveDatePicker.h"
#include "FrameActions.h"
#include "TestJpeg.h"
#include "TestServer.h"
#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "UMainForm.h"
#include "VideoFrame.h"
#include "WindowLookup.h"
#include "orvane/jpeg/FrameDecoder.h"

using namespace orvanevideo;
using orvanevideo::testkit::TestReply;
using orvanevideo::testkit::TestServer;

namespace {

constexpr int kWaitMs = 10000;

std::string fixture(const char* name)
{
    QFile file(QStringLiteral(VIDEO_TEST_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + name);
    return file.readAll().toStdString();
}

const std::string& smallJpeg()
{
    static const std::string jpeg = orvanevideo::testkit::MakeJpeg(64, 48);
    return jpeg;
}

TestReply jpegReply() { return {200, "image/jpeg", smallJpeg()}; }
TestReply xmlReply(std::string body) { return {200, "text/xml", std::move(body)}; }

TTandrilSource sourceAt(const TestServer& server, const char* moniker, std::int32_t kind)
{
    return makeSource("127.0.0.1", server.port(), moniker, kind, "Video\\Cameras\\Test");
}

// ---- the main window ----

TEST(MainWindow, StartUpNoticeIsModalAndClosedByTheUser)
{
    QString seenTitle;
    QString seenText;
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seenTitle = box->windowTitle();
            seenText = box->text();
            box->close();
        }
    });
    dismiss.start(10);
    TMainForm form;
    EXPECT_EQ(seenText, QString::fromUtf8(TMainForm::kNotice));
    EXPECT_EQ(seenTitle, QCoreApplication::applicationName());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Orvane SDK Video Demo [Video Server and Archive Server]"));
    EXPECT_EQ(control<QLineEdit>(&form, "HostIPEdit")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control<QLineEdit>(&form, "HostPortEdit")->text(), QStringLiteral("3107"));
    EXPECT_EQ(control<QLineEdit>(&form, "TimeoutEdit")->text(), QStringLiteral("60000"));
    EXPECT_EQ(control<QLineEdit>(&form, "PasswordEdit")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(control<QPushButton>(&form, "ShowButton")->isEnabled());
}

struct SearchFixture : ::testing::Test {
    TestServer server{[](const std::string& target) -> TestReply {
        static const std::string tree = fixture("enum_all.xml");
        static const std::map<std::string, TestReply> replies = {
            {"/enum/all", xmlReply(tree)},
            {"/live/", xmlReply("<a><scripts><s name='video'/></scripts></a>")},
            {"/arch/", xmlReply("<a><scripts><s name='video'/><s name='ranges'/></scripts></a>")},
            {"/plain/", {200, "text/html", "<a><scripts><s name='video'/></scripts></a>"}},
            {"/broken/", {500, "text/plain", "down"}},
            {"/cam%201%2Fx/", xmlReply("<a><scripts><s name='video'/></scripts></a>")},
            {"/live/video?jpeg", jpegReply()},
            {"/arch/video?jpeg", jpegReply()},
        };
        const auto found = replies.find(target);
        return found != replies.end() ? found->second : TestReply{404, "text/plain", ""};
    }};
    TMainForm form{false};

    void search()
    {
        control<QLineEdit>(&form, "HostPortEdit")->setText(QString::fromStdString(server.port()));
        QTest::mouseClick(control<QPushButton>(&form, "StartButton"), Qt::LeftButton);
    }
    QTreeWidget* list() { return control<QTreeWidget>(&form, "SourcesListView"); }
};

TEST_F(SearchFixture, ListsEveryStateWithItsRequests)
{
    search();
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Video\\Cameras\\Entrance"), QStringLiteral("Realtime")},
        {QStringLiteral("Video\\Cameras\\Yard"), QStringLiteral("Archive")},
        {QStringLiteral("Video\\Cameras\\Gate"), QStringLiteral("No signal")},
        {QStringLiteral("Video\\Cameras\\Door"), QStringLiteral("Not video source")},
        {QStringLiteral("Video\\Cameras\\Roof"), QStringLiteral("Error")},
        {QStringLiteral("Video\\Cameras\\Холл"), QStringLiteral("Realtime")},
    };
    ASSERT_EQ(list()->topLevelItemCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
        EXPECT_EQ(list()->topLevelItem(i)->text(0), expected[i].first);
        EXPECT_EQ(list()->topLevelItem(i)->text(1), expected[i].second);
    }
    // Realtime costs two probes, archive one; an archive-probe error skips the second probe.
    const std::map<std::string, int> requests = {{"/enum/all", 1}, {"/live/", 2}, {"/arch/", 1},
                                                 {"/dark/", 0},    {"/plain/", 2}, {"/broken/", 1},
                                                 {"/cam%201%2Fx/", 2}};
    for (const auto& [target, count] : requests)
        EXPECT_EQ(server.count(target), count) << target;
    EXPECT_EQ(statusOf(&form), QStringLiteral("Checking \"Video\\Cameras\\Холл\" ... Done."));
    EXPECT_TRUE(control<QPushButton>(&form, "StartButton")->isEnabled());
}

TEST_F(SearchFixture, ShowVideoOnlyForRowsWithRecordsAndOneWindowPerClick)
{
    search();
    QPushButton* show = control<QPushButton>(&form, "ShowButton");
    const std::vector<bool> enabled = {true, true, false, false, false, true};
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
        list()->setCurrentItem(list()->topLevelItem(i));
        EXPECT_EQ(show->isEnabled(), enabled[i]) << i;
    }
    list()->clearSelection();
    EXPECT_FALSE(show->isEnabled());

    // Each record keeps the texts in force when its source was checked.
    control<QLineEdit>(&form, "HostPortEdit")->setText(QStringLiteral("1"));
    control<QLineEdit>(&form, "LoginEdit")->setText(QStringLiteral("someone else"));
    list()->setCurrentItem(list()->topLevelItem(0));
    form.ShowButtonClick();
    form.ShowButtonClick();
    list()->setCurrentItem(list()->topLevelItem(1));
    form.ShowButtonClick();
    const auto live = form.findChildren<TCaptureForm*>();
    ASSERT_EQ(live.size(), 2);
    EXPECT_EQ(form.findChildren<TArchiveForm*>().size(), 1);
    EXPECT_EQ(live[0]->windowTitle(), QStringLiteral("Video\\Cameras\\Entrance"));
    for (TCaptureForm* window : live)
        EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(window).contains(QStringLiteral("Done!")); }, kWaitMs));

    // A new search deletes every row, and the windows go on with their own copies.
    QTest::mouseClick(control<QPushButton>(&form, "StartButton"), Qt::LeftButton);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_FALSE(show->isEnabled());
    EXPECT_TRUE(statusOf(&form).startsWith(QStringLiteral("Connecting to server ... Failed! ")));
}

TEST_F(SearchFixture, ListOpensRowsByMenuDoubleClickAndEnter)
{
    form.show(); // rows need a place on screen to be double-clicked
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    search();
    auto* showLive = form.findChild<QAction*>(QStringLiteral("ShowLiveAction"));
    ASSERT_NE(showLive, nullptr);
    EXPECT_EQ(list()->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(list()->actions().contains(showLive));
    EXPECT_EQ(showLive->text(), QStringLiteral("Show live"));
    const std::vector<bool> enabled = {true, true, false, false, false, true};
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
        list()->setCurrentItem(list()->topLevelItem(i));
        EXPECT_EQ(showLive->isEnabled(), enabled[i]) << i;
    }
    const auto windows = [&] {
        return std::make_pair(form.findChildren<TCaptureForm*>().size(), form.findChildren<TArchiveForm*>().size());
    };

    // "Show live" on the archive row opens a live view of it, not an archive window.
    list()->setCurrentItem(list()->topLevelItem(1));
    showLive->trigger();
    ASSERT_EQ(windows(), std::make_pair(qsizetype{1}, qsizetype{0}));
    TCaptureForm* live = form.findChild<TCaptureForm*>();
    EXPECT_EQ(live->windowTitle(), QStringLiteral("Video\\Cameras\\Yard"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(live).contains(QStringLiteral("Done!")); }, kWaitMs))
        << statusOf(live).toStdString();
    EXPECT_GE(server.count("/arch/video?jpeg"), 1);

    // Double-click, Return and the keypad's Enter do what "Show Video..." does.
    const auto doubleClick = [&](int row) {
        QTreeWidgetItem* item = list()->topLevelItem(row);
        const QPoint at = list()->visualItemRect(item).center();
        // As the system delivers one: a click, then the double-click event.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(1);
    EXPECT_EQ(windows(), std::make_pair(qsizetype{1}, qsizetype{1}));
    list()->setCurrentItem(list()->topLevelItem(0));
    QTest::keyClick(list(), Qt::Key_Return);
    QTest::keyClick(list(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(windows(), std::make_pair(qsizetype{3}, qsizetype{1}));

    // A row without a record opens nothing, whichever way.
    doubleClick(2);
    QTest::keyClick(list(), Qt::Key_Return);
    showLive->trigger();
    EXPECT_EQ(windows(), std::make_pair(qsizetype{3}, qsizetype{1}));
}

TEST(MainWindowFailures, TimeoutNotAnIntegerSendsNothing)
{
    std::atomic<int> requests{0};
    TestServer server([&](const std::string&) { ++requests; return TestReply{404, "", ""}; });
    TMainForm form(false);
    control<QLineEdit>(&form, "HostPortEdit")->setText(QString::fromStdString(server.port()));
    control<QLineEdit>(&form, "TimeoutEdit")->setText(QStringLiteral("abc"));
    form.StartButtonClick();
    EXPECT_EQ(statusOf(&form), QStringLiteral("Connecting to server ... Failed! 'abc' is not a valid integer value"));
    EXPECT_EQ(requests.load(), 0);
}

// ---- the live view ----

// A window enlarged while no new frame comes decodes the kept frame again for its new size,
// rather than stretching the small picture it had.
TEST(VideoFrame, EnlargedWithoutNewFramesDecodesTheKeptFrameAgain)
{
    TVideoFrame frame;
    frame.resize(80, 60);
    frame.show();
    std::string bytes = testkit::MakeJpeg(640, 480);
    const std::string sent = bytes;
    orvane::jpeg::FrameDecoder decoder;
    frame.SetFrame(decoder.decode(bytes, QSize(80, 60), orvane::jpeg::FrameDecoder::Fit::Exact), bytes);
    EXPECT_EQ(frame.FrameBytes(), sent);
    EXPECT_EQ(frame.Picture().size(), QSize(80, 60));
    EXPECT_EQ(frame.Area()->load(), QSize(80, 60) * frame.devicePixelRatio());
    frame.resize(320, 240);
    const QSize target = QSize(320, 240) * frame.devicePixelRatio();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Picture().size() == target; }, kWaitMs));
    // At full size a frame gives no more: a larger window stretches it.
    frame.resize(800, 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Picture().size() == QSize(640, 480); }, kWaitMs));
}

// Frames that come faster than a screen shows them are each taken but painted at most once a
// display frame, and the newest is always painted in the end.
TEST(VideoFrame, FastFramesArePaintedOnceADisplayFrame)
{
    TVideoFrame frame;
    frame.resize(80, 60);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QCoreApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    frame.installEventFilter(&counter);
    const QSize device = QSize(80, 60) * frame.devicePixelRatio();
    QElapsedTimer clock;
    clock.start();
    constexpr int kFrames = 20;
    int beforeNewest = 0;
    for (int i = 0; i < kFrames; ++i) {
        QImage picture(device, QImage::Format_RGB32);
        picture.fill(qRgb(i, 0, 0));
        std::string bytes = "frame";
        beforeNewest = counter.paints;
        frame.SetFrame(picture, bytes);
        QCoreApplication::processEvents(); // as between frames from a worker
    }
    const qint64 elapsed = clock.elapsed();
    EXPECT_LE(counter.paints, 2 + elapsed / 16) << "in " << elapsed << " ms";
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > beforeNewest; }, kWaitMs))
        << "the newest frame is never painted";
    EXPECT_EQ(qRed(frame.Picture().pixel(0, 0)), kFrames - 1);
    frame.removeEventFilter(&counter);
}

// A live picture comes at the scale that covers the window and is stretched as it is painted:
// the whole picture fills the window, not its top left corner.
TEST(VideoFrame, PictureLargerThanTheWindowIsPaintedWhole)
{
    TVideoFrame frame;
    frame.resize(80, 60);
    frame.show();
    const QSize device = QSize(80, 60) * frame.devicePixelRatio();
    QImage picture(device * 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() / 2; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    std::string bytes = testkit::MakeJpeg(640, 480);
    frame.SetFrame(picture, bytes);
    const QImage shown = frame.grab().toImage();
    ASSERT_FALSE(shown.isNull());
    const int y = shown.height() / 2;
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 4, y)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(shown.width() * 3 / 4, y)), QColor(Qt::blue));
}

TEST(LiveView, ShowsFramesOverOneConnection)
{
    TestServer server([](const std::string& target) {
        return target == "/cam/video?jpeg" ? jpegReply() : TestReply{404, "", ""};
    });
    auto* window = new TCaptureForm(nullptr);
    QPointer<TCaptureForm> alive(window);
    window->show();
    window->SetSource(sourceAt(server, "cam", TTandrilSource::kRealtime));
    const QString done = QStringLiteral("Connecting to video source .... Done! %1 bytes recived.").arg(smallJpeg().size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(window) == done && server.count("/cam/video?jpeg") >= 5; }, kWaitMs));
    EXPECT_EQ(control<TVideoFrame>(window, "VideoFrame")->Picture().size(), QSize(64, 48));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Video\\Cameras\\Test"));
    EXPECT_EQ(server.connections(), 1);
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, kWaitMs));
}

// A live window sends the next request while this frame is decoded and shown, when a second
// core is there to do it. Every answer still gets its own status line, in the order it was asked
// for, over the one connection: each good answer here is one byte longer than the one before
// (after the picture's end), so the lines tell them apart. Damaged answers (cut short after a
// readable header) fail in their place and the frames after them go on. Each line is recorded
// with the number of requests the server had received when it was shown: more than the answers
// so far proves a request went out ahead; after a failure (and before the first frame) answers
// come one at a time, so none may have.
struct AheadCase {
    const char* name;
    int answers;
    int damagedEvery; // 0: none
};

void PrintTo(const AheadCase& c, std::ostream* out) { *out << c.name; }

class LiveViewAhead : public ::testing::TestWithParam<AheadCase> {};

TEST_P(LiveViewAhead, EveryAnswerKeepsItsPlace)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: a live window never sends a request ahead here, so there is nothing to check";
    const AheadCase& param = GetParam();
    // Frames that take a while to decode, and damaged ones that fail at once: a failure that
    // did not wait for its turn would overtake the frame before it.
    static const std::string frame = orvanevideo::testkit::MakeJpeg(1280, 720);
    const auto damaged = [&](int n) { return param.damagedEvery > 0 && n % param.damagedEvery == param.damagedEvery - 1; };
    std::atomic<int> served{0};
    TestServer server([&](const std::string&) {
        // Answers that take 0 to 2 ms, so that requests and hand-overs meet at varied moments.
        const int n = served++;
        QThread::usleep(static_cast<unsigned long>(n % 3) * 1000);
        if (damaged(n))
            return TestReply{200, "image/jpeg", orvanevideo::testkit::TruncatedJpeg(64, 48)};
        return TestReply{200, "image/jpeg", frame + std::string(static_cast<std::size_t>(n), '\0')};
    });
    struct Line {
        QString text;
        int asked; // requests received by the server when the line was shown
    };
    std::vector<Line> lines; // outlives the window, whose end may still show a status line
    TCaptureForm window(nullptr);
    window.show();
    QObject::connect(window.findChild<QStatusBar*>(QStringLiteral("StatusBar")), &QStatusBar::messageChanged,
                     [&](const QString& text) { lines.push_back({text, served.load()}); });
    window.SetSource(sourceAt(server, "cam", TTandrilSource::kRealtime));
    const auto wanted = static_cast<std::size_t>(param.answers) + 1;
    // Hand-overs are served as they come (QTest::qWaitFor would serve them every 10 ms). Three
    // hundred large frames take a while on a busy machine or under a race checker.
    constexpr int kAnswersWaitMs = 60000;
    QElapsedTimer clock;
    clock.start();
    while (lines.size() < wanted && clock.elapsed() < kAnswersWaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    window.close();

    ASSERT_GE(lines.size(), wanted);
    EXPECT_EQ(lines.front().text.toStdString(), "Connecting to video source ....");
    int ahead = 0;
    for (int i = 0; i < param.answers; ++i) {
        const Line& line = lines[static_cast<std::size_t>(i) + 1];
        const std::string text = line.text.toStdString();
        if (damaged(i)) {
            ASSERT_EQ(text.rfind("Connecting to video source .... Failed! JPEG error", 0), 0u) << "line " << i + 1 << ": " << text;
        } else {
            const QString expected =
                QStringLiteral("Connecting to video source .... Done! %1 bytes recived.").arg(frame.size() + i);
            ASSERT_EQ(text, expected.toStdString()) << "line " << i + 1;
        }
        if (i == 0 || damaged(i - 1)) {
            EXPECT_LE(line.asked, i + 1) << "answer " << i << " did not come alone after a failure";
        }
        if (line.asked > i + 1)
            ++ahead;
    }
    EXPECT_GT(ahead, 0) << "no request went out while a frame was decoded and shown";
    EXPECT_EQ(server.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveViewAhead, ::testing::Values(
    AheadCase{"frames", 300, 0},
    AheadCase{"damagedAmongFrames", 60, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty body with a "jpeg" content type is an answer like any other, also when the frames
// around it are decoded ahead: "Done!" with 0 bytes, never a failure.
TEST(LiveView, EmptyJpegBodiesAreShownNotFailed)
{
    std::atomic<int> served{0};
    TestServer server([&](const std::string&) {
        return served++ % 2 == 0 ? jpegReply() : TestReply{200, "image/jpeg", ""};
    });
    std::vector<QString> texts;
    TCaptureForm window(nullptr);
    QObject::connect(window.findChild<QStatusBar*>(QStringLiteral("StatusBar")), &QStatusBar::messageChanged,
                     [&](const QString& text) { texts.push_back(text); });
    window.SetSource(sourceAt(server, "cam", TTandrilSource::kRealtime));
    const QString empty = QStringLiteral("Connecting to video source .... Done! 0 bytes recived.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::count(texts.begin(), texts.end(), empty) >= 5; }, kWaitMs));
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("Failed!"))) << text.toStdString();
}

struct FailureCase {
    const char* name;
    TestReply reply;
    const char* expectedStart;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class LiveViewFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LiveViewFailure, ShowsTheTextKeepsTheFrameAndRecovers)
{
    std::atomic<int> served{0};
    std::atomic<bool> healed{false};
    TestServer server([&](const std::string&) {
        if (served++ == 0 || healed)
            return jpegReply();
        return GetParam().reply;
    });
    TCaptureForm window(nullptr);
    window.SetSource(sourceAt(server, "cam", TTandrilSource::kRealtime));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&window).startsWith(QString::fromUtf8(GetParam().expectedStart)); }, kWaitMs))
        << statusOf(&window).toStdString();
    EXPECT_EQ(control<TVideoFrame>(&window, "VideoFrame")->Picture().size(), QSize(64, 48));
    const int failedSoFar = served;
    EXPECT_TRUE(QTest::qWaitFor([&] { return served >= failedSoFar + 2; }, kWaitMs)); // it retries
    healed = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&window).contains(QStringLiteral("Done!")); }, kWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveViewFailure, ::testing::Values(
    FailureCase{"xml", {200, "text/xml", "<a/>"}, "Connecting to video source .... Failed! ContentType = text/xml."},
    FailureCase{"capitals", {200, "IMAGE/JPEG", "x"}, "Connecting to video source .... Failed! ContentType = IMAGE/JPEG."},
    FailureCase{"damaged", {200, "image/jpeg", orvanevideo::testkit::TruncatedJpeg(64, 48)}, "Connecting to video source .... Failed! JPEG error"},
    FailureCase{"garbage", {200, "image/jpeg", "not a picture"}, "Connecting to video source .... Failed! JPEG error"},
    FailureCase{"status", {500, "text/plain", ""}, "Connecting to video source .... Failed! HTTP/1.1 500 Internal Server Error"},
    FailureCase{"dropped", {0, "", ""}, "Connecting to video source .... Failed! "}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the archive window ----

struct ArchiveFixture : ::testing::Test {
    std::atomic<int> secondFrameAsks{0};
    TestServer server{[this](const std::string& target) -> TestReply {
        if (target.rfind("/arch/ranges?", 0) == 0)
            return xmlReply(rangesBody());
        if (target == "/arch/video?jpeg&begin=-1500&skip=1") {
            // Not a picture, then a damaged one, then the frame.
            const int ask = secondFrameAsks++;
            if (ask == 0)
                return {200, "text/xml", "<a/>"};
            if (ask == 1)
                return {200, "image/jpeg", orvanevideo::testkit::TruncatedJpeg(64, 48)};
        }
        if (target.rfind("/arch/video?jpeg&begin=", 0) == 0)
            return jpegReply();
        return {404, "", ""};
    }};
    std::mutex bodyMutex;
    std::string body = "<ranges>\n <r begin='-1500' end='1710433169999'/>\n <r begin='1710374400000' end='1710374401000'/>\n</ranges>";
    TArchiveForm window{nullptr};

    std::string rangesBody()
    {
        const std::lock_guard lock(bodyMutex);
        return body;
    }
    void setBody(std::string text)
    {
        const std::lock_guard lock(bodyMutex);
        body = std::move(text);
    }
    ArchiveFixture() { window.SetSource(sourceAt(server, "arch", TTandrilSource::kArchive)); }
    QTreeWidget* list() { return control<QTreeWidget>(&window, "RangesListView"); }
    void build() { QTest::mouseClick(control<QPushButton>(&window, "BuildButton"), Qt::LeftButton); }
};

TEST_F(ArchiveFixture, PickersKeepTheirTimeOfDay)
{
    auto* from = control<TArchiveDatePicker>(&window, "FromDateTimePicker");
    auto* to = control<TArchiveDatePicker>(&window, "ToDateTimePicker");
    EXPECT_EQ(from->date(), QDate::currentDate());
    from->setDate(QDate(2024, 3, 15));
    EXPECT_EQ(from->TimeOfDay(), QTime(16, 19, 28, 518));
    EXPECT_EQ(to->TimeOfDay(), QTime(16, 20, 56, 894));
    EXPECT_EQ(control<QComboBox>(&window, "AsComboBox")->currentText(), QStringLiteral("Hours"));
    EXPECT_FALSE(control<QPushButton>(&window, "ShowButton")->isEnabled());
}

// Every month's longest date fits the pickers' 145 pixels whole, without a weekday.
TEST_F(ArchiveFixture, PickersShowTheLongDateWhole)
{
    window.show();
    for (const char* name : {"FromDateTimePicker", "ToDateTimePicker"}) {
        auto* picker = control<TArchiveDatePicker>(&window, name);
        ASSERT_EQ(picker->width(), 145);
        auto* edit = picker->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        for (int month = 1; month <= 12; ++month) {
            const QDate day(2026, month, 28);
            picker->setDate(day);
            const QString text = edit->text();
            SCOPED_TRACE(std::string(name) + " " + text.toStdString());
            EXPECT_EQ(text, picker->locale().toString(day, picker->displayFormat()));
            EXPECT_FALSE(text.contains(picker->locale().dayName(day.dayOfWeek())));
            // The line edit keeps a 2-pixel margin each side of its text.
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(text), edit->contentsRect().width() - 4);
        }
    }
}

TEST_F(ArchiveFixture, RangesRequestByHoursMinutesAndBeforeTheEpoch)
{
    auto* from = control<TArchiveDatePicker>(&window, "FromDateTimePicker");
    auto* to = control<TArchiveDatePicker>(&window, "ToDateTimePicker");
    from->setDate(QDate(2024, 3, 15));
    to->setDate(QDate(2024, 3, 15));
    build();
    control<QComboBox>(&window, "AsComboBox")->setCurrentIndex(1);
    build();
    from->setDate(QDate(1970, 1, 1));
    build();
    const std::vector<std::string> expected = {
        "/arch/ranges?begin=1710433169000&end=1710606057000&interval=3600000",
        "/arch/ranges?begin=1710433169000&end=1710606057000&interval=60000",
        "/arch/ranges?begin=-27631000&end=1710606057000&interval=60000",
    };
    EXPECT_EQ(server.targets(), expected);
}

TEST_F(ArchiveFixture, ListsRangesAsDateTimeText)
{
    build();
    EXPECT_EQ(statusOf(&window), QStringLiteral("Building Ranges ... Done! %1 bytes recived.").arg(rangesBody().size()));
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QStringLiteral("31/12/1969 23:59:59"));
    EXPECT_EQ(list()->topLevelItem(0)->text(1), QStringLiteral("14/03/2024 16:19:29"));
    EXPECT_EQ(list()->topLevelItem(1)->text(0), QStringLiteral("14/03/2024"));
    list()->setCurrentItem(list()->topLevelItem(1));
    EXPECT_TRUE(control<QPushButton>(&window, "ShowButton")->isEnabled());
    build(); // clearing disables "Show range"
    EXPECT_FALSE(control<QPushButton>(&window, "ShowButton")->isEnabled());
}

struct BuildCase {
    const char* name;
    const char* contentType;
    const char* body;
    const char* timeout;
    const char* expectedStart;
};

void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.name; }

class ArchiveBuildFailure : public ArchiveFixture, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(ArchiveBuildFailure, ShowsTheTextAndAnEmptyList)
{
    build(); // a good list first: every failure must leave it empty
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    setBody(GetParam().body);
    control<QLineEdit>(&window, "TimeoutEdit")->setText(QString::fromLatin1(GetParam().timeout));
    build();
    EXPECT_TRUE(statusOf(&window).startsWith(QString::fromUtf8(GetParam().expectedStart))) << statusOf(&window).toStdString();
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_TRUE(control<QPushButton>(&window, "BuildButton")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveBuildFailure, ::testing::Values(
    BuildCase{"noChildren", "text/xml", "<ranges/>", "60000", "Building Ranges ... Done! 9 bytes recived."},
    BuildCase{"thirdLacksEnd", "text/xml", "<r><a begin='1' end='2'/><a begin='3' end='4'/><a begin='5'/></r>", "60000",
              "Build Ranges ... Failed! '' is not a valid integer value"},
    BuildCase{"notInteger", "text/xml", "<r><a begin='x1' end='2'/></r>", "60000", "Build Ranges ... Failed! 'x1' is not a valid integer value"},
    BuildCase{"outOfRange", "text/xml", "<r><a begin='1' end='999999999999999999'/></r>", "60000", "Build Ranges ... Failed! "},
    BuildCase{"malformed", "text/xml", "<r><a>", "60000", "Building Ranges ... Failed! "},
    BuildCase{"timeoutText", "text/xml", "<r/>", "abc", "Building Ranges ... Failed! 'abc' is not a valid integer value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchiveFixture, PlaybackCountsOnlyShownFramesAndRestartsOnShowRange)
{
    build();
    list()->setCurrentItem(list()->topLevelItem(0));
    window.ShowButtonClick();
    QPointer<TArchiveCaptureThread> first(window.CurrentWorker());
    ASSERT_TRUE(first);
    const std::string prefix = "/arch/video?jpeg&begin=-1500&skip=";
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.count(prefix + "3") > 0; }, kWaitMs));
    std::vector<std::string> frames;
    for (const std::string& target : server.targets())
        if (target.rfind(prefix, 0) == 0)
            frames.push_back(target.substr(prefix.size()));
    frames.resize(std::min<std::size_t>(frames.size(), 6));
    EXPECT_EQ(frames, (std::vector<std::string>{"0", "1", "1", "1", "2", "3"}));

    window.ShowButtonClick(); // the same row again: a new worker from frame 0
    EXPECT_NE(window.CurrentWorker(), first.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.count(prefix + "0") == 2; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, kWaitMs)); // forgotten, ended and freed
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&window).endsWith(QStringLiteral("Frame 2.")); }, kWaitMs));
    EXPECT_TRUE(statusOf(&window).startsWith(
        QStringLiteral("Connecting to video source .... Done! %1 bytes recived.").arg(smallJpeg().size())));
}

// ---- the operator's actions on the picture ----

std::vector<std::string> framesAsked(const TestServer& server, const std::string& prefix)
{
    std::vector<std::string> frames;
    for (const std::string& target : server.targets())
        if (target.rfind(prefix, 0) == 0)
            frames.push_back(target.substr(prefix.size()));
    return frames;
}

TEST_F(ArchiveFixture, PauseAsksForNothingAndStepsAskForTheNeighbours)
{
    build();
    list()->setCurrentItem(list()->topLevelItem(1)); // the range whose frames all come at once
    window.ShowButtonClick();
    const std::string prefix = "/arch/video?jpeg&begin=1710374400000&skip=";
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.count(prefix + "3") > 0; }, kWaitMs));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* frame = control<TVideoFrame>(&window, "VideoFrame");
    QTest::mouseClick(frame, Qt::LeftButton); // the keys are the picture's once it has the focus
    QTest::keyClick(frame, Qt::Key_Space);
    ASSERT_TRUE(window.CurrentWorker()->Paused());
    // A request the worker had already begun is answered and shown; none follows.
    QTest::qWait(500);
    const std::size_t asked = framesAsked(server, prefix).size();
    const int shown = static_cast<int>(asked) - 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusOf(&window).endsWith(QStringLiteral("Frame %1.").arg(shown)); }, kWaitMs));
    QTest::qWait(1000); // a second of pause: nothing asked
    EXPECT_EQ(framesAsked(server, prefix).size(), asked);

    QTest::keyClick(frame, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&window).endsWith(QStringLiteral("Frame %1.").arg(shown + 1)); }, kWaitMs));
    QTest::keyClick(frame, Qt::Key_Left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesAsked(server, prefix).size() == asked + 2; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&window).endsWith(QStringLiteral("Frame %1.").arg(shown)); }, kWaitMs));
    const std::vector<std::string> frames = framesAsked(server, prefix);
    EXPECT_EQ(frames[asked], std::to_string(shown + 1));
    EXPECT_EQ(frames[asked + 1], std::to_string(shown));
    EXPECT_TRUE(statusOf(&window).startsWith(
        QStringLiteral("Connecting to video source .... Done! %1 bytes recived.").arg(smallJpeg().size())));

    QTest::keyClick(frame, Qt::Key_Space); // on from the frame after the one on show
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesAsked(server, prefix).size() > asked + 2; }, kWaitMs));
    EXPECT_EQ(framesAsked(server, prefix)[asked + 2], std::to_string(shown + 1));
}

// A paused picture is no stale one: it is marked with its frame and keeps its brightness past
// the 2 s after which a playing picture would be dimmed; playing on takes the mark away.
TEST_F(ArchiveFixture, APausedPictureIsMarkedWithItsFrameAndNotDimmed)
{
    build();
    list()->setCurrentItem(list()->topLevelItem(1));
    window.ShowButtonClick();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* frame = control<TVideoFrame>(&window, "VideoFrame");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Picture().isNull(); }, kWaitMs));
    QTest::mouseClick(frame, Qt::LeftButton);
    QTest::keyClick(frame, Qt::Key_Space);
    ASSERT_TRUE(frame->Paused());
    // The frame the worker was fetching when paused lands; the mark follows it.
    const QRegularExpression frameOfStatus(QStringLiteral("Frame (\\d+)\\.$"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRegularExpressionMatch m = frameOfStatus.match(statusOf(&window));
        return m.hasMatch() && frame->PauseMark() == QStringLiteral("Paused \u00B7 frame ") + m.captured(1);
    }, kWaitMs)) << frame->PauseMark().toStdString() << " / " << statusOf(&window).toStdString();

    const QPoint middle = frame->rect().center();
    const QRgb before = frame->grab().toImage().pixel(middle);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return since.elapsed() > TVideoFrame::kStaleMs + 500; }, kWaitMs));
    EXPECT_FALSE(frame->Stale());
    // Not dimmed (a frame that was under way when paused may differ by its decoding a little).
    const auto darkness = [](QRgb p) { return qRed(p) + qGreen(p) + qBlue(p); };
    EXPECT_NEAR(darkness(frame->grab().toImage().pixel(middle)), darkness(before), 40);

    QTest::keyClick(frame, Qt::Key_Space);
    EXPECT_FALSE(frame->Paused());
    EXPECT_EQ(frame->PauseMark(), QString());
}

// The info overlay lies on a dark band across the picture's foot, leaving its top (where cameras
// burn in their own text) as it was.
TEST_F(ArchiveFixture, InfoOverlayLiesOnADarkBandAtTheFoot)
{
    build();
    list()->setCurrentItem(list()->topLevelItem(1));
    window.ShowButtonClick();
    window.show();
    auto* frame = control<TVideoFrame>(&window, "VideoFrame");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Picture().isNull(); }, kWaitMs));
    // Paused on one frame, two grabs differ only by the overlay.
    window.Actions()->TogglePause();
    ASSERT_TRUE(frame->Paused());
    const QRegularExpression frameOfStatus(QStringLiteral("Frame (\\d+)\\.$"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRegularExpressionMatch m = frameOfStatus.match(statusOf(&window));
        return m.hasMatch() && frame->PauseMark().endsWith(QStringLiteral(" frame ") + m.captured(1));
    }, kWaitMs));
    const QImage without = frame->grab().toImage();

    frame->SetInfoVisible(true);
    const QRect band = frame->InfoBand();
    EXPECT_EQ(band.width(), frame->width());
    EXPECT_EQ(band.bottom(), frame->height() - 1);
    EXPECT_GT(band.top(), frame->height() / 2);
    EXPECT_GE(band.height(), frame->fontMetrics().lineSpacing() * static_cast<int>(frame->InfoLines().size()));
    const QImage with = frame->grab().toImage();
    const auto darkness = [](QRgb p) { return qRed(p) + qGreen(p) + qBlue(p); };
    // Right of the left-aligned text the band is darker than the picture beneath it.
    const QPoint inBand(band.right() - 3, band.center().y());
    EXPECT_LT(darkness(with.pixel(inBand)), darkness(without.pixel(inBand)) / 2 + 1);
    // Above it nothing is darkened (a frame that lands meanwhile may differ by its decoding a little).
    for (int y = band.top() / 8; y < band.top() - 2; y += band.top() / 8)
        for (int x = 4; x < frame->width(); x += frame->width() / 8)
            EXPECT_NEAR(darkness(with.pixel(x, y)), darkness(without.pixel(x, y)), 40) << x << "," << y;
}

TEST_F(ArchiveFixture, StepsNeverGoBelowTheFirstFrame)
{
    build();
    list()->setCurrentItem(list()->topLevelItem(1));
    window.ShowButtonClick();
    const std::string prefix = "/arch/video?jpeg&begin=1710374400000&skip=";
    window.CurrentWorker()->SetPaused(true);
    const std::size_t asked = framesAsked(server, prefix).size();
    ASSERT_LE(asked, 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 0 || statusOf(&window).endsWith(QStringLiteral("Frame 0.")); }, kWaitMs));
    window.Actions()->StepFrame(-1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesAsked(server, prefix).size() == asked + 1; }, kWaitMs));
    EXPECT_EQ(framesAsked(server, prefix).back(), "0");
}

// The manual page names every action of the windows' pictures and the source list, with its key.
TEST(Manual, NamesEveryActionAndItsKey)
{
    QFile file(QStringLiteral(VIDEO_TEST_DATA "/../../OrvaneVideo.1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(file.readAll()).remove(u'\\');
    TArchiveForm archive(nullptr);
    TCaptureForm live(nullptr);
    TMainForm main(false);
    QList<QAction*> actions = archive.findChildren<QAction*>() + live.findChildren<QAction*>() + main.findChildren<QAction*>();
    ASSERT_GE(actions.size(), 10);
    orvane::qt::testing::expectManualNamesActions(manual, actions);
}

TEST(LiveView, SavesTheFrameAsReceivedAndCopiesThePicture)
{
    TestServer server([](const std::string& target) {
        return target == "/cam/video?jpeg" ? jpegReply() : TestReply{404, "", ""};
    });
    TCaptureForm window(nullptr);
    window.show();
    window.SetSource(sourceAt(server, "cam", TTandrilSource::kRealtime));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control<TVideoFrame>(&window, "VideoFrame")->FrameBytes().empty(); }, kWaitMs));
    const QString proposed = window.Actions()->ProposedFileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Video_Cameras_Test \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.jpg$"))
                    .match(proposed).hasMatch()) << proposed.toStdString();
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(window.Actions()->SaveFrameTo(dir.filePath(proposed), &error)) << error.toStdString();
    QFile saved(dir.filePath(proposed));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), smallJpeg());
    EXPECT_FALSE(window.Actions()->SaveFrameTo(dir.filePath(QStringLiteral("no/such/folder/x.jpg")), &error));
    EXPECT_FALSE(error.isEmpty());

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(64, 48));
}

TEST(FileNames, NameTimeAndSuffixWithoutWhatAFileNameCannotHold)
{
    const QDateTime time(QDate(2024, 3, 15), QTime(16, 5, 9));
    EXPECT_EQ(TFrameActions::FileName(QStringLiteral("Video\\Cam: \"A\"/B"), time),
              QStringLiteral("Video_Cam_ _A__B 2024-03-15 16-05-09.jpg"));
    EXPECT_EQ(TFrameActions::FileName(QStringLiteral("Yard"), time, QStringLiteral("frame 12")),
              QStringLiteral("Yard 2024-03-15 16-05-09 frame 12.jpg"));
}

// ---- release of closed windows ----

TEST(WindowRelease, ClosedWindowsGoWithTheirWorkers)
{
    TestServer server([](const std::string& target) {
        return target.find("/video?jpeg") != std::string::npos ? jpegReply() : TestReply{404, "", ""};
    });
    TMainForm owner(false);
    std::vector<QPointer<QWidget>> windows;
    std::vector<QPointer<QThread>> workers;
    for (int i = 0; i < 3; ++i) {
        auto* live = new TCaptureForm(&owner);
        live->show();
        live->SetSource(sourceAt(server, "cam", TTandrilSource::kRealtime));
        windows.emplace_back(live);
        workers.emplace_back(live->Thread());
    }
    auto* archive = new TArchiveForm(&owner);
    archive->show();
    archive->SetSource(sourceAt(server, "cam", TTandrilSource::kArchive));
    windows.emplace_back(archive);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.count("/cam/video?jpeg") >= 6; }, kWaitMs));
    for (auto& window : windows)
        window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(windows.begin(), windows.end(), [](const auto& w) { return w.isNull(); });
    }, kWaitMs));
    EXPECT_TRUE(std::all_of(workers.begin(), workers.end(), [](const auto& w) { return w.isNull(); }));
    EXPECT_TRUE(owner.findChildren<TFrameWorker*>().isEmpty());
}

struct ProgramEndCase {
    const char* name;
    bool closeFirst; // the user closes the main window, ending the application's loop
};

void PrintTo(const ProgramEndCase& c, std::ostream* out) { *out << c.name; }

class ProgramEnd : public ::testing::TestWithParam<ProgramEndCase> {};

TEST_P(ProgramEnd, StopsRunningWorkersBeforeTheirWindowsGo)
{
    TestServer server([](const std::string&) { return jpegReply(); });
    auto owner = std::make_unique<TMainForm>(false);
    owner->show();
    for (int i = 0; i < 4; ++i) {
        auto* live = new TCaptureForm(owner.get());
        live->show();
        live->SetSource(sourceAt(server, "cam", TTandrilSource::kRealtime));
    }
    auto* archive = new TArchiveForm(owner.get());
    archive->SetSource(sourceAt(server, "cam", TTandrilSource::kArchive));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.count("/cam/video?jpeg") >= 8; }, kWaitMs));
    if (GetParam().closeFirst) {
        QTimer::singleShot(0, owner.get(), [&] { owner->close(); });
        QApplication::exec();
        for (TFrameWorker* worker : owner->findChildren<TFrameWorker*>())
            EXPECT_TRUE(worker->isFinished());
    }
    owner.reset(); // workers are in flight or in a hand-over; none may outlive its window
    const std::size_t after = server.targets().size();
    QTest::qWait(0);
    EXPECT_EQ(server.targets().size(), after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramEnd, ::testing::Values(
    ProgramEndCase{"destroyed", false}, ProgramEndCase{"closedThenDestroyed", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
