// The wall's model driven directly against orvane-sim: how often it starts workers, what counts
// as an outage, the logins, and paging.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

#include "NewsBell.h"
#include "WallModel.h"
#include "orvane/sim/SimProcess.h"

using namespace livevideo;

namespace {

constexpr int kBoundMs = 15000;

// orvane-sim on a site of the test data, with its request log in a file of the test's own.
struct LoggedSim {
    explicit LoggedSim(const char* site)
        : sim(orvane::sim::SimProcess::withLog(log.toStdString(),
                                               {"--site", QStringLiteral(LIVEVIDEO_TEST_DATA "/%1").arg(QLatin1String(site)).toStdString()}))
    {
    }
    QTemporaryDir dir;
    QString log = dir.filePath(QStringLiteral("sim.log"));
    orvane::sim::SimProcess sim;

    // Requests whose log line holds `what`.
    int count(const char* what) const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        int found = 0;
        for (const QByteArray& line : file.readAll().split('\n'))
            found += line.contains(what) ? 1 : 0;
        return found;
    }
};

class Model : public testing::Test {
protected:
    explicit Model(const char* siteFile = "wall-site.xml") : site(siteFile)
    {
        model.setServer(QString::fromStdString(site.sim.host()), QString::fromStdString(site.sim.port()));
        for (int w = 1; w <= kWindowCount; ++w)
            model.setCellArea(w, QSize(160, 120));
    }
    bool phases(std::initializer_list<std::pair<int, CellPhase>> want, int ms = kBoundMs)
    {
        return QTest::qWaitFor([&] {
            for (const auto& [w, phase] : want) {
                if (model.cell(w).Phase != phase)
                    return false;
            }
            return true;
        }, ms);
    }

    LoggedSim site;
    WallModel model;
};

// Applying the settings of the same server once its list is read starts each playing window
// once, and lets the old workers end without waiting for them.
TEST_F(Model, SameServerSettingsStartEachWindowOnce)
{
    for (int w : {1, 2})
        model.openWindow(w);
    ASSERT_TRUE(phases({{1, CellPhase::Live}, {2, CellPhase::Live}}));
    ASSERT_TRUE(model.catalogRead());
    const int before = model.workerStarts();
    const int startsOf1 = model.cell(1).Starts;

    model.applySettings(model.settings());
    EXPECT_EQ(model.workerStarts() - before, 2);
    EXPECT_EQ(model.cell(1).Starts - startsOf1, 1);
    EXPECT_GE(model.retiringWorkers(), 2); // let go, not waited for
    ASSERT_TRUE(phases({{1, CellPhase::Live}, {2, CellPhase::Live}}));
    EXPECT_EQ(model.sourceOf(1), QStringLiteral("cam-a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.retiringWorkers() == 0; }, kBoundMs));
    // Asking again for what already runs changes nothing.
    model.openWindow(1);
    model.setSource(2, QString());
    EXPECT_EQ(model.workerStarts() - before, 2);
    EXPECT_EQ(model.catalogReads(), 1);
}

// A choice made for one window never moves another's source.
TEST_F(Model, ChoosingASourceMovesNoOtherWindow)
{
    for (int w : {1, 2, 3, 4})
        model.openWindow(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.catalogRead(); }, kBoundMs));
    const QStringList before{model.sourceOf(1), model.sourceOf(2), model.sourceOf(3)};
    EXPECT_EQ(before, QStringList({"cam-a", "cam-b", "cam-c"}));
    const int starts = model.workerStarts();
    model.setSource(4, QStringLiteral("cam-a"));
    EXPECT_EQ((QStringList{model.sourceOf(1), model.sourceOf(2), model.sourceOf(3)}), before);
    EXPECT_EQ(model.workerStarts() - starts, 1);
}

// A stopped server is an outage: every cell is offline, and when the server is back the list is
// read again, once.
TEST_F(Model, OutageMarksEveryCellAndRereadsTheList)
{
    for (int w : {1, 2})
        model.openWindow(w);
    ASSERT_TRUE(phases({{1, CellPhase::Live}, {2, CellPhase::Live}}));
    site.sim.stop();
    ASSERT_TRUE(phases({{1, CellPhase::Failed}, {2, CellPhase::Failed}}));
    EXPECT_EQ(model.cell(1).Kind, Failure::Unreachable);
    EXPECT_TRUE(model.outage());
    EXPECT_EQ(model.stateText(1, std::chrono::steady_clock::now()), QStringLiteral("offline"));
    site.sim.start();
    ASSERT_TRUE(phases({{1, CellPhase::Live}, {2, CellPhase::Live}}));
    EXPECT_FALSE(model.outage());
    EXPECT_EQ(model.catalogReads(), 2);
}

class FaultySources : public Model {
protected:
    FaultySources() : Model("fault-site.xml") {}
};

// A damaged frame and a 5xx are their own cells' failures: the other cell stays live, there is no
// outage, and the list is not read again however often they fail.
TEST_F(FaultySources, OneSourcesTroubleIsItsCellsAlone)
{
    const char* sources[] = {"cam-a", "cam-d", "cam-e"};
    for (int w = 1; w <= 3; ++w) {
        model.openWindow(w);
        model.setSource(w, QString::fromLatin1(sources[w - 1]));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.count("/cam-d/video") >= 4 && site.count("/cam-e/video") >= 4; },
                                kBoundMs));
    EXPECT_EQ(model.cell(1).Phase, CellPhase::Live);
    for (int w : {2, 3}) {
        EXPECT_EQ(model.cell(w).Phase, CellPhase::Failed) << w;
        EXPECT_EQ(model.cell(w).Kind, Failure::Transient) << w;
    }
    EXPECT_FALSE(model.outage());
    EXPECT_EQ(model.catalogReads(), 1);
    EXPECT_EQ(site.count("GET /enum/all "), 1);
}

// No box pops up: the cell says a login is needed. A login the server refuses is asked for once
// more, with the user name kept; the right one plays.
TEST_F(Model, RefusedLoginIsAskedAgain)
{
    model.openWindow(1);
    model.setSource(1, QStringLiteral("cam-c"));
    ASSERT_TRUE(phases({{1, CellPhase::Failed}}));
    EXPECT_EQ(model.cell(1).Kind, Failure::LoginRequired);
    EXPECT_TRUE(model.loginNeeded());
    EXPECT_FALSE(model.loginRefused());
    EXPECT_EQ(model.stateText(1, std::chrono::steady_clock::now()), QStringLiteral("login needed"));

    QSignalSpy refused(&model, &WallModel::loginRefusedAgain);
    model.giveLogin(QStringLiteral("op"), QStringLiteral("wrong"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.count() == 1; }, kBoundMs));
    EXPECT_TRUE(model.loginRefused());
    EXPECT_EQ(model.lastLoginUser(), QStringLiteral("op"));

    model.giveLogin(QStringLiteral("op"), QStringLiteral("s3cr3t-pass"));
    ASSERT_TRUE(phases({{1, CellPhase::Live}}));
    EXPECT_FALSE(model.loginRefused());
    EXPECT_EQ(refused.count(), 1);
}

// A wait counts down in what the cell says; a stopped window says so.
TEST_F(Model, CountdownAndStoppedCells)
{
    model.openWindow(1);
    model.setSource(1, QStringLiteral("missing"));
    ASSERT_TRUE(phases({{1, CellPhase::Failed}}));
    const SteadyTime at = model.cell(1).RetryAt;
    EXPECT_TRUE(model.problemText(1, at - std::chrono::milliseconds(7200)).endsWith(QStringLiteral("trying again in 8 s")))
        << model.problemText(1, at - std::chrono::milliseconds(7200)).toStdString();
    EXPECT_TRUE(model.problemText(1, at - std::chrono::milliseconds(300)).endsWith(QStringLiteral("trying again in 0.3 s")));
    EXPECT_TRUE(model.problemText(1, at).endsWith(QStringLiteral("trying again now")));
    model.closeWindow(1);
    EXPECT_EQ(model.cell(1).Phase, CellPhase::Stopped);
    EXPECT_EQ(model.stateText(1, std::chrono::steady_clock::now()), QStringLiteral("stopped"));
    EXPECT_EQ(model.stateText(5, std::chrono::steady_clock::now()), QStringLiteral("stopped"));
}

struct PagingCase {
    int layout;
    int selected;
    enum { Move, Turn } how;
    int by;
    int selectedAfter;
    int pageAfter;
};

class Paging : public testing::TestWithParam<PagingCase> {};

// The arrows cross pages; Page Up and Down turn them, stopping at the first and the last.
TEST_P(Paging, ArrowsCrossPagesAndPagesTurn)
{
    const PagingCase& c = GetParam();
    WallModel model;
    ControlSettings settings;
    settings.Layout = c.layout;
    settings.SelectedWindow = c.selected;
    model.applySettings(settings);
    if (c.how == PagingCase::Move)
        model.moveSelection(c.by);
    else
        model.turnPage(c.by);
    EXPECT_EQ(model.settings().SelectedWindow, c.selectedAfter);
    EXPECT_EQ(model.grid().PageStart, c.pageAfter);
    EXPECT_TRUE(model.grid().isVisible(c.selectedAfter));
}

INSTANTIATE_TEST_SUITE_P(Table, Paging,
                         testing::Values(PagingCase{4, 4, PagingCase::Move, 1, 5, 5},
                                         PagingCase{4, 5, PagingCase::Move, -1, 4, 1},
                                         PagingCase{4, 3, PagingCase::Move, 2, 5, 5},
                                         PagingCase{9, 7, PagingCase::Move, 3, 10, 10},
                                         PagingCase{9, 1, PagingCase::Move, -1, 1, 1},
                                         PagingCase{16, 16, PagingCase::Move, 1, 16, 1},
                                         PagingCase{4, 2, PagingCase::Turn, 1, 6, 5},
                                         PagingCase{4, 14, PagingCase::Turn, 1, 14, 13},
                                         PagingCase{9, 3, PagingCase::Turn, 1, 12, 10},
                                         PagingCase{9, 9, PagingCase::Turn, 1, 16, 10},
                                         PagingCase{9, 12, PagingCase::Turn, -1, 3, 1},
                                         PagingCase{1, 1, PagingCase::Turn, 3, 4, 4}));

// However many workers ring meanwhile, the UI thread is called once until it rearms the bell;
// a ring after the rearm calls it again, so news put in after a take is never left waiting.
TEST(NewsBell, OneCallPerTakeAndNoneMissed)
{
    QObject receiver;
    int answers = 0;
    NewsBell bell(&receiver, [&] { ++answers; });
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                bell.ring();
        });
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, kBoundMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1);

    bell.ring(); // before the rearm: the call already made covers it
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1);
    bell.rearm();
    bell.ring();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 2; }, kBoundMs));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
