// The live wall's window on its model against orvane-sim: which sources it plays, what its cells
// show when the server goes and comes back, how often it asks for what cannot play, the login,
// the server box and the keys. The window is built here as the control builds it; the tests read
// what it shows from its model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <vector>

#include <QLabel>
#include <QSpinBox>

#include "ControlSettings.h"
#include "VideoGrid.h"
#include "orvane/qt/LoginDialog.h"
#include "orvane/sim/SimProcess.h"

using namespace livevideo;

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString kSite = QStringLiteral(LIVEVIDEO_TEST_DATA "/wall-site.xml");
// Generous bounds for a loaded machine; what is measured against the control's own limits is
// printed alongside.
constexpr int kBoundMs = 15000;

// orvane-sim with its request log in a file of the test's own.
struct LoggedSim {
    QTemporaryDir dir;
    QString log = dir.filePath(QStringLiteral("sim.log"));
    orvane::sim::SimProcess sim = orvane::sim::SimProcess::withLog(log.toStdString(), {"--site", kSite.toStdString()});

    QString address() const { return QString::fromStdString(sim.host() + ":" + sim.port()); }
    // The times (seconds since the server started) of the requests whose log line holds `what`.
    std::vector<double> times(const QString& what) const
    {
        std::vector<double> found;
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.contains(what.toUtf8()))
                found.push_back(line.split(' ').value(1).toDouble());
        }
        return found;
    }
};

bool waitFor(const std::function<bool()>& ready, int ms = kBoundMs)
{
    return QTest::qWaitFor(ready, ms);
}

// The login box on screen (one answered may wait to be freed).
QDialog* loginDialog(QWidget* grid)
{
    for (QDialog* box : grid->findChildren<QDialog*>(QStringLiteral("LiveVideoLoginDialog"))) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// What windows first..first+count-1 say, their sources and their names.
QStringList states(const WallModel& model, int first, int count)
{
    QStringList l;
    for (int w = first; w < first + count; ++w)
        l << model.stateText(w, std::chrono::steady_clock::now());
    return l;
}

QStringList sources(const WallModel& model, int first, int count)
{
    QStringList l;
    for (int w = first; w < first + count; ++w)
        l << model.sourceOf(w);
    return l;
}

QStringList names(const WallModel& model, int first, int count)
{
    QStringList l;
    for (int w = first; w < first + count; ++w)
        l << model.nameOf(w);
    return l;
}

std::vector<int> staleWindows(const WallModel& model)
{
    std::vector<int> stale;
    for (int w = 1; w <= kWindowCount; ++w) {
        if (model.settings().PlayingWindows.count(w) && model.isStale(w, std::chrono::steady_clock::now()))
            stale.push_back(w);
    }
    return stale;
}

// The wall at LiveHost's size, on a logged orvane-sim of its own.
class Wall : public testing::Test {
protected:
    Wall()
    {
        grid->resize(617, 493);
        model.setServer(QString::fromStdString(site.sim.host()), QString::fromStdString(site.sim.port()));
    }
    ~Wall() override { delete grid; }

    LoggedSim site;
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    VideoGrid* grid = new VideoGrid;
    WallModel& model = grid->model();
};

// Only sources that can play are given to windows, in the order of their names, after one read of
// the object tree, however many windows start together.
TEST_F(Wall, PlaysOnlyPlayableSourcesAfterOneTreeRead)
{
    for (int w : {1, 2, 4})
        model.openWindow(w);
    ASSERT_TRUE(waitFor([&] { return states(model, 1, 2) == QStringList({"live", "live"}); }))
        << states(model, 1, 4).join(u',').toStdString();
    QStringList catalog;
    for (const CatalogSource& s : model.catalog())
        catalog << s.Name;
    EXPECT_EQ(catalog, QStringList({"Video\\Cameras\\Alpha", "Video\\Cameras\\Bravo", "Video\\Cameras\\Charlie"}));
    EXPECT_EQ(sources(model, 1, 4), QStringList({"cam-a", "cam-b", "cam-c", ""}));
    EXPECT_EQ(names(model, 1, 2), QStringList({"Alpha", "Bravo"}));
    EXPECT_EQ(states(model, 3, 2), QStringList({"stopped", "no source"}));
    EXPECT_EQ(site.times(QStringLiteral("GET /enum/all ")).size(), 1u);
    for (const char* never : {"/arc/video", "/dark/video", "/codec/video", "/broken/video", "/cam-c/video"})
        EXPECT_TRUE(site.times(QString::fromLatin1(never)).empty()) << never;
}

// Layouts from the menu, a window opened out of sight brought into view, a maximised cell, and
// cells out of sight that make no requests and come back marked old; the layout is saved.
TEST_F(Wall, LayoutsMaximiseAndIdleCells)
{
    grid->show();
    EXPECT_EQ(model.grid().Layout, 16);
    model.openWindow(1);
    ASSERT_TRUE(waitFor([&] { return states(model, 1, 1) == QStringList({"live"}); }));

    // The cell's own menu: 2 x 2.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->findChild<QAction*>(QStringLiteral("Layout4"))->trigger();
        menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), grid->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(grid, &click);
    EXPECT_EQ(model.grid().Layout, 4);
    EXPECT_EQ(model.grid().visibleWindows(), std::vector<int>({1, 2, 3, 4}));

    model.openWindow(6);
    model.setSource(6, QStringLiteral("cam-b"));
    EXPECT_EQ(model.grid().visibleWindows(), std::vector<int>({5, 6, 7, 8}));
    EXPECT_EQ(model.settings().SelectedWindow, 6);
    // Window 1 is out of sight: at most the request it had begun, then nothing while window 6
    // shows twenty frames and window 1's picture grows old.
    const auto oneIsStale = [&] {
        const std::vector<int> stale = staleWindows(model);
        return std::find(stale.begin(), stale.end(), 1) != stale.end();
    };
    ASSERT_TRUE(waitFor([&] { return model.cell(6).Frames >= 2; }));
    const std::size_t hidden = site.times(QStringLiteral("/cam-a/video")).size();
    const std::uint64_t shown = model.cell(6).Frames;
    ASSERT_TRUE(waitFor([&] { return model.cell(6).Frames >= shown + 20 && oneIsStale(); }));
    EXPECT_EQ(site.times(QStringLiteral("/cam-a/video")).size(), hidden);

    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->maximisedWindow(), 6);
    EXPECT_EQ(model.grid().visibleWindows(), std::vector<int>({6}));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(grid->maximisedWindow(), 0);
    EXPECT_EQ(model.grid().visibleWindows(), std::vector<int>({5, 6, 7, 8}));

    // The arrows cross pages, Page Up and Down turn them.
    QTest::keyClick(grid, Qt::Key_PageUp);
    EXPECT_EQ(model.grid().PageStart, 1);
    EXPECT_EQ(model.settings().SelectedWindow, 2);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(model.settings().SelectedWindow, 6);
    EXPECT_EQ(model.grid().PageStart, 5);
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(model.grid().PageStart, 9);

    // Back in view, window 1 shows its last frame marked old until a new one comes.
    model.openWindow(1);
    EXPECT_TRUE(oneIsStale());
    EXPECT_TRUE(waitFor([&] { return !oneIsStale(); }));

    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->rect().center() + QPoint(20, 20)); // window 4
    EXPECT_EQ(grid->maximisedWindow(), 4);
    EXPECT_TRUE(model.settings().PlayingWindows.count(4));
    writeSettingsFile(model.settings(), settings);
    VideoGrid again;
    again.applySettings(readSettingsFile(settings));
    EXPECT_EQ(again.model().grid().Layout, 4);
    EXPECT_EQ(again.maximisedWindow(), 4);
}

// A stopped server: the picture is marked old, the cell names the server, a snapshot is refused;
// the server back: live again in every cell, and the source list is read again.
TEST_F(Wall, OutageIsMarkedAndRecovered)
{
    grid->show();
    for (int w : {1, 2})
        model.openWindow(w);
    ASSERT_TRUE(waitFor([&] { return states(model, 1, 2) == QStringList({"live", "live"}); }));

    site.sim.stop();
    ASSERT_TRUE(waitFor([&] { return staleWindows(model) == std::vector<int>({1, 2}); }));
    EXPECT_EQ(states(model, 1, 2), QStringList({"offline", "offline"}));
    const QString problem = model.problemText(2, std::chrono::steady_clock::now());
    EXPECT_TRUE(problem.startsWith(site.address() + u':')) << problem.toStdString();
    try {
        (void)grid->snapshotBytes(1);
        ADD_FAILURE() << "a snapshot of an old picture";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("s old"), std::string::npos) << e.what();
    }

    site.sim.start();
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return staleWindows(model).empty(); }));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - back);
    std::printf("live again %lld ms after the server came back (the longest wait between attempts is 2000 ms)\n",
                static_cast<long long>(took.count()));
    // The longest wait, plus a second for a loaded machine to fetch, decode and notice the frame.
    EXPECT_LT(took.count(), 3000);
    EXPECT_EQ(states(model, 1, 2), QStringList({"live", "live"}));
    EXPECT_TRUE(waitFor([&] { return site.times(QStringLiteral("GET /enum/all ")).size() == 2; }));
}

// What cannot play is asked for every 10 s (less up to a fifth), not four times a second; no
// login box comes up by itself.
TEST_F(Wall, RefusedSourcesBackOffAndNoBoxComesUnasked)
{
    grid->show();
    model.openWindow(1);
    grid->setSourceOfSelected(QStringLiteral("missing"));
    model.openWindow(2);
    grid->setSourceOfSelected(QStringLiteral("cam-c"));
    ASSERT_TRUE(waitFor([&] { return site.times(QStringLiteral("/missing/video")).size() >= 2 &&
                                     site.times(QStringLiteral("/cam-c/video")).size() >= 2; },
                        25000));
    EXPECT_EQ(states(model, 1, 2), QStringList({"not playable", "login needed"}));
    EXPECT_EQ(loginDialog(grid), nullptr);
    for (const char* source : {"/missing/video", "/cam-c/video"}) {
        const std::vector<double> t = site.times(QString::fromLatin1(source));
        ASSERT_EQ(t.size(), 2u) << source;
        EXPECT_GE(t[1] - t[0], 7.9) << source;
        EXPECT_LE(t[1] - t[0], 11.0) << source;
    }
}

// A click on a cell that needs a login opens the box; the login typed serves every cell of the
// server, is asked for again with the user name kept when refused, and is never saved.
TEST_F(Wall, LoginFromTheCellServesEveryCellAndStaysOutOfTheSettings)
{
    grid->show();
    for (int w : {1, 2}) {
        model.openWindow(w);
        grid->setSourceOfSelected(QStringLiteral("cam-c"));
    }
    ASSERT_TRUE(waitFor([&] { return states(model, 1, 2) == QStringList({"login needed", "login needed"}); }));
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_NE(loginDialog(grid), nullptr);
    const auto type = [&](const char* user, const char* password) {
        QDialog* dialog = loginDialog(grid);
        dialog->findChild<QLineEdit*>(QStringLiteral("UserEdit"))->setText(QString::fromLatin1(user));
        dialog->findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QString::fromLatin1(password));
        dialog->accept();
    };
    type("op", "wrong");
    // Refused: the box comes back once by itself, says so and keeps the user name.
    ASSERT_TRUE(waitFor([&] { return loginDialog(grid) != nullptr; }));
    QDialog* again = loginDialog(grid);
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("UserEdit"))->text(), QStringLiteral("op"));
    bool saysRefused = false;
    for (QLabel* label : again->findChildren<QLabel*>())
        saysRefused = saysRefused || label->text().contains(QStringLiteral("refused"));
    EXPECT_TRUE(saysRefused);
    type("op", "s3cr3t-pass");
    ASSERT_TRUE(waitFor([&] { return states(model, 1, 2) == QStringList({"live", "live"}); }))
        << states(model, 1, 2).join(u',').toStdString();
    // Named once the source list, read meanwhile, has come.
    EXPECT_TRUE(waitFor([&] { return names(model, 1, 2) == QStringList({"Charlie", "Charlie"}); }));
    writeSettingsFile(model.settings(), settings);
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("cam-c"));
    EXPECT_FALSE(saved.contains("s3cr3t"));
}

// "Server..." takes a host and port only once the server has answered for its tree.
TEST_F(Wall, ServerBoxChecksTheServerBeforeTakingIt)
{
    ControlSettings elsewhere;
    elsewhere.Port = QStringLiteral("1");
    model.applySettings(elsewhere);
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->findChild<QAction*>(QStringLiteral("ServerAction"))->trigger();
        menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), grid->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(grid, &click);
    auto* box = grid->findChild<QDialog*>(QStringLiteral("ServerDialog"));
    ASSERT_NE(box, nullptr);
    auto* host = box->findChild<QLineEdit*>(QStringLiteral("ServerHostEdit"));
    auto* port = box->findChild<QSpinBox*>(QStringLiteral("ServerPortEdit"));
    auto* status = box->findChild<QLabel*>(QStringLiteral("ServerStatus"));
    EXPECT_EQ(port->value(), 1);
    // Nothing answers there: the box stays, says so, and the server stays as it was.
    host->setText(QStringLiteral("127.0.0.1"));
    box->accept();
    ASSERT_TRUE(waitFor([&] { return status->text().contains(QStringLiteral("does not answer")); }))
        << status->text().toStdString();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(grid->server(), QStringLiteral("127.0.0.1:1"));
    port->setValue(QString::fromStdString(site.sim.port()).toInt());
    box->accept();
    ASSERT_TRUE(waitFor([&] { return grid->server() == site.address(); }));
    EXPECT_EQ(site.times(QStringLiteral("GET /enum/all ")).size(), 1u);
}

// Red pixels in the strip along the bottom of a window's cell, as the wall draws it.
int redInStrip(VideoGrid* grid, const QRect& cell)
{
    const QImage shot = grid->grab().toImage();
    const int stripHeight = grid->fontMetrics().height() + 4;
    int red = 0;
    for (int y = cell.bottom() - stripHeight + 1; y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    }
    return red;
}

// "Record" in a cell's menu records that cell alone (playing it first when it does not play),
// its strip shows a red "REC", and the same item ends it.
TEST_F(Wall, RecordFromTheCellMenu)
{
    ControlSettings s;
    s.Host = QString::fromStdString(site.sim.host());
    s.Port = QString::fromStdString(site.sim.port());
    s.PlayingWindows = {1};
    s.RecordFolder = dir.filePath(QStringLiteral("videos"));
    model.applySettings(s);
    grid->show();
    ASSERT_TRUE(waitFor([&] { return states(model, 1, 1) == QStringList({"live"}); }));
    const QRect cell1 = model.grid().cellRect(1, grid->size());
    const QRect cell2 = model.grid().cellRect(2, grid->size());
    EXPECT_EQ(redInStrip(grid, cell1), 0);

    const auto chooseRecord = [&](const QRect& cell, bool wantChecked) {
        bool wasChecked = !wantChecked;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* record = menu->findChild<QAction*>(QStringLiteral("RecordAction"));
            ASSERT_NE(record, nullptr);
            wasChecked = record->isChecked();
            record->trigger();
            menu->close();
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(), grid->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid, &click);
        EXPECT_EQ(wasChecked, !wantChecked);
    };
    chooseRecord(cell1, true);
    EXPECT_TRUE(model.cell(1).Record);
    EXPECT_FALSE(model.cell(2).Record);
    ASSERT_TRUE(waitFor([&] { return grid->property("recordingWindows").toList() == QVariantList{1}; }));
    ASSERT_TRUE(waitFor([&] { return redInStrip(grid, cell1) > 0; }));
    EXPECT_TRUE(model.recordText(1).startsWith(QStringLiteral("REC ")));

    // A stopped window: played, then recorded.
    chooseRecord(cell2, true);
    EXPECT_EQ(model.settings().PlayingWindows, (std::set<int>{1, 2}));
    ASSERT_TRUE(waitFor([&] { return grid->property("recordingWindows").toList() == QVariantList({1, 2}); }));

    chooseRecord(cell1, false);
    EXPECT_FALSE(model.cell(1).Record);
    EXPECT_TRUE(model.cell(2).Record);
    ASSERT_TRUE(waitFor([&] { return redInStrip(grid, cell1) == 0; }));
    EXPECT_EQ(model.settings().PlayingWindows, (std::set<int>{1, 2})); // it plays on
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
