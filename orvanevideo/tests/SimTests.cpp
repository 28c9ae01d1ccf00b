// The windows against orvane-sim: a real server's tree, scripts lists, live frames, faults,
// a server that goes away and comes back, and archive ranges with playback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <string>
#include <vector>

#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "UMainForm.h"
#include "VideoFrame.h"
#include "WindowLookup.h"
#include "orvane/SourceSearch.h"
#include "orvane/sim/SimProcess.h"
#include "support/ScriptedServer.h"

using namespace orvanevideo;
using orvane::sim::SimProcess;

namespace {

constexpr int kWaitMs = 15000;
const std::string kSite = VIDEO_TEST_DATA "/sim_site.xml";

TTandrilSource simSource(const SimProcess& sim, const char* moniker, std::int32_t kind)
{
    return makeSource(sim.host(), sim.port(), moniker, kind, "Video\\Cameras\\Sim");
}

QStringList states(QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
    return rows;
}

TEST(SimSearch, ListsTheSiteWithCredentialsAsTyped)
{
    SimProcess sim({"--site", kSite});
    TMainForm form(false);
    control<QLineEdit>(&form, "HostIPEdit")->setText(QString::fromStdString(sim.host()));
    control<QLineEdit>(&form, "HostPortEdit")->setText(QString::fromStdString(sim.port()));
    auto* list = control<QTreeWidget>(&form, "SourcesListView");
    form.StartButtonClick();
    EXPECT_EQ(states(list), QStringList({
        QStringLiteral("Video\\Cameras\\Entrance=Realtime"), QStringLiteral("Video\\Cameras\\Yard=Archive"),
        QStringLiteral("Video\\Cameras\\Gate=No signal"), QStringLiteral("Video\\Cameras\\Door=Not video source"),
        QStringLiteral("Video\\Cameras\\Roof=Error"), QStringLiteral("Video\\Cameras\\Склад=Error")}));

    control<QLineEdit>(&form, "LoginEdit")->setText(QStringLiteral("op"));
    control<QLineEdit>(&form, "PasswordEdit")->setText(QStringLiteral("pw"));
    form.StartButtonClick();
    ASSERT_EQ(list->topLevelItemCount(), 6);
    EXPECT_EQ(list->topLevelItem(5)->text(1), QStringLiteral("Realtime"));

    // The protected camera's window sends the credentials of its record.
    list->setCurrentItem(list->topLevelItem(5));
    form.ShowButtonClick();
    auto* window = form.findChild<TCaptureForm*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(window).contains(QStringLiteral("Done!")); }, kWaitMs))
        << statusOf(window).toStdString();
}

// An "Error" or "No signal" row says in its tooltip what its check met; a usable row says nothing.
TEST(SimSearch, RowsThatCannotBeShownSayWhy)
{
    SimProcess sim({"--site", kSite});
    TMainForm form(false);
    control<QLineEdit>(&form, "HostIPEdit")->setText(QString::fromStdString(sim.host()));
    control<QLineEdit>(&form, "HostPortEdit")->setText(QString::fromStdString(sim.port()));
    auto* list = control<QTreeWidget>(&form, "SourcesListView");
    form.StartButtonClick();
    ASSERT_EQ(list->topLevelItemCount(), 6) << states(list).join(QLatin1Char(' ')).toStdString();
    const auto tip = [&](int row, int column) { return list->topLevelItem(row)->toolTip(column); };
    for (const int usable : {0, 1, 3})
        EXPECT_TRUE(tip(usable, 0).isEmpty()) << list->topLevelItem(usable)->text(0).toStdString();
    EXPECT_EQ(tip(2, 0), QString::fromLatin1(orvane::kNoSignalReason));
    // The roof camera's scripts list fails with a server error; the store asks for a login.
    EXPECT_TRUE(tip(4, 0).startsWith(QStringLiteral("HTTP/1.1 500"))) << tip(4, 0).toStdString();
    EXPECT_EQ(tip(5, 0), QStringLiteral("401 Unauthorized: the source asks for a login"));
    EXPECT_EQ(tip(5, 1), tip(5, 0));

    // With the login typed the store is usable, and its row no longer carries a reason.
    control<QLineEdit>(&form, "LoginEdit")->setText(QStringLiteral("op"));
    control<QLineEdit>(&form, "PasswordEdit")->setText(QStringLiteral("pw"));
    form.StartButtonClick();
    ASSERT_EQ(list->topLevelItemCount(), 6);
    EXPECT_TRUE(tip(5, 0).isEmpty()) << tip(5, 0).toStdString();
}

TEST(SimLive, ShowsFramesRetriesWhileTheServerIsDownAndRecovers)
{
    SimProcess sim({"--site", kSite});
    TCaptureForm window(nullptr);
    window.show();
    EXPECT_EQ(statusOf(&window), QString());
    window.SetSource(simSource(sim, "cam live", TTandrilSource::kRealtime));
    const auto done = [&] { return statusOf(&window).startsWith(QStringLiteral("Connecting to video source .... Done! ")); };
    EXPECT_TRUE(QTest::qWaitFor(done, kWaitMs));
    // A 1280x720 frame in a small window comes decoded at the smallest of the decoder's scales
    // (1/8, 1/4, 1/2) that covers the window, and is stretched as it is painted.
    auto* frame = control<TVideoFrame>(&window, "VideoFrame");
    const QSize shown = frame->Picture().size();
    const QSize area = frame->size() * frame->devicePixelRatio();
    QSize covering(1280, 720);
    for (const int denominator : {8, 4, 2}) {
        const QSize scaled(1280 / denominator, 720 / denominator);
        if (scaled.width() >= area.width() && scaled.height() >= area.height()) {
            covering = scaled;
            break;
        }
    }
    EXPECT_EQ(shown, covering);
    EXPECT_EQ(frame->FrameBytes().substr(0, 2), "\xFF\xD8"); // the received frame is kept

    sim.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return statusOf(&window).startsWith(QStringLiteral("Connecting to video source .... Failed! "));
    }, kWaitMs));
    EXPECT_EQ(frame->Picture().size(), shown); // the last good frame stays
    // ... marked as old once no frame has come for two seconds, with the time of its frame.
    EXPECT_FALSE(frame->FrameTime().isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->Stale(); }, kWaitMs));
    sim.start();
    EXPECT_TRUE(QTest::qWaitFor(done, kWaitMs)) << statusOf(&window).toStdString();
    EXPECT_FALSE(frame->Stale()); // the next frame takes the mark away
    frame->SetInfoVisible(true);
    const QStringList info = frame->InfoLines();
    EXPECT_TRUE(info.first().endsWith(QStringLiteral(" fps"))) << info.join(u'|').toStdString();
}

struct FaultCase {
    const char* name;
    const char* fault;
    const char* expectedStart;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class SimLiveFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SimLiveFault, ShowsTheFailureText)
{
    SimProcess sim({"--site", kSite, "--fault", GetParam().fault});
    TCaptureForm window(nullptr);
    window.SetSource(simSource(sim, "cam live", TTandrilSource::kRealtime));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&window).startsWith(QString::fromUtf8(GetParam().expectedStart)); }, kWaitMs))
        << statusOf(&window).toStdString();
    EXPECT_TRUE(control<TVideoFrame>(&window, "VideoFrame")->Picture().isNull());
}

INSTANTIATE_TEST_SUITE_P(Cases, SimLiveFault, ::testing::Values(
    FaultCase{"damaged", "damaged-jpeg@video", "Connecting to video source .... Failed! JPEG error"},
    FaultCase{"truncated", "truncated-jpeg@video", "Connecting to video source .... Failed! JPEG error"},
    FaultCase{"contentType", "content-type:text/html@video", "Connecting to video source .... Failed! ContentType = text/html."},
    FaultCase{"status", "status:404@video", "Connecting to video source .... Failed! HTTP/1.1 404"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimArchive, ListsMinutesAndPlaysARangeBack)
{
    SimProcess sim({"--site", kSite});
    TArchiveForm window(nullptr);
    window.show();
    window.SetSource(simSource(sim, "cam-arch", TTandrilSource::kArchive));
    window.BuildButtonClick();
    auto* list = control<QTreeWidget>(&window, "RangesListView");
    ASSERT_GT(list->topLevelItemCount(), 0) << statusOf(&window).toStdString();
    EXPECT_TRUE(statusOf(&window).startsWith(QStringLiteral("Building Ranges ... Done! ")));
    list->setCurrentItem(list->topLevelItem(0));
    window.ShowButtonClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&window).endsWith(QStringLiteral("Frame 3.")); }, kWaitMs))
        << statusOf(&window).toStdString();
    EXPECT_EQ(control<TVideoFrame>(&window, "VideoFrame")->Picture().size(), QSize(320, 240));
}

// ---- closing is bounded whatever the server does ----

// The windows end their workers within a second; the bound leaves room for a loaded machine and
// still lies far below what a worker waiting out its request would take (for ever against a
// trickle, the read time-out against a silent listener).
constexpr auto kCloseBound = std::chrono::milliseconds(2000);

TTandrilSource sourceAt(const std::string& port, const char* moniker, std::int32_t kind)
{
    return makeSource("127.0.0.1", port, moniker, kind, "Video\\Cameras\\Sim");
}

// Opens a live window and plays an archive range (its ranges read from rangesSim), both
// fetching frames from `port`, then closes the main window that owns them.
void expectBoundedClose(const std::string& port, const SimProcess& rangesSim)
{
    auto* form = new TMainForm(false);
    auto* live = new TCaptureForm(form);
    live->show();
    live->SetSource(sourceAt(port, "cam live", TTandrilSource::kRealtime));
    auto* archive = new TArchiveForm(form);
    archive->show();
    archive->SetSource(simSource(rangesSim, "cam-arch", TTandrilSource::kArchive));
    archive->BuildButtonClick();
    auto* list = control<QTreeWidget>(archive, "RangesListView");
    ASSERT_GT(list->topLevelItemCount(), 0) << statusOf(archive).toStdString();
    archive->SetSource(sourceAt(port, "cam-arch", TTandrilSource::kArchive));
    list->setCurrentItem(list->topLevelItem(0));
    archive->ShowButtonClick();
    const QString connecting = QStringLiteral("Connecting to video source ....");
    // Both workers have begun (a silent listener's connect may have timed out and begun again).
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusOf(live).startsWith(connecting) &&
                                             statusOf(archive).startsWith(connecting); }, kWaitMs));
    QTest::qWait(300); // into the answer (the test holds as well if a request has not begun)
    const auto start = std::chrono::steady_clock::now();
    form->close();
    delete form;
    EXPECT_LT(std::chrono::steady_clock::now() - start, kCloseBound);
}

TEST(SimClose, EndsEveryWorkerAgainstATricklingServer)
{
    SimProcess sim({"--site", kSite, "--fault", "trickle:1000@video,archive"});
    expectBoundedClose(sim.port(), sim);
}

TEST(SimClose, EndsEveryWorkerAgainstAServerThatNeverAnswersAConnect)
{
    SimProcess sim({"--site", kSite});
    orvane::testing::SilentListener silent;
    expectBoundedClose(std::to_string(silent.port()), sim);
}

TEST(SimLive, ShowsAFrameWithStrayBytesBeforeAMarker)
{
    SimProcess sim({"--site", kSite, "--fault", "extraneous-jpeg@video"});
    TCaptureForm window(nullptr);
    window.show();
    window.SetSource(simSource(sim, "cam live", TTandrilSource::kRealtime));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&window).contains(QStringLiteral("Done!")); }, kWaitMs))
        << statusOf(&window).toStdString();
    EXPECT_FALSE(control<TVideoFrame>(&window, "VideoFrame")->Picture().isNull());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
