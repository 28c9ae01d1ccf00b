// The control as a live wall against orvane-sim: which sources it plays, what its cells show when
// the server goes and comes back, how often it asks for what cannot play, and the login.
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

#include "ControlHarness.h"
#include "orvane/sim/SimProcess.h"

using namespace orvane::com;
using namespace livevideo::testing;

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

QStringList strings(QWidget* grid, const char* property)
{
    return grid->property(property).toStringList();
}

QVariantList list(std::initializer_list<int> windows)
{
    QVariantList l;
    for (int w : windows)
        l << w;
    return l;
}

bool waitFor(const std::function<bool()>& ready, int ms = kBoundMs)
{
    return QTest::qWaitFor(ready, ms);
}

QDialog* loginDialog(QWidget* grid)
{
    return grid->findChild<QDialog*>(QStringLiteral("LiveVideoLoginDialog"));
}

// The control at LiveHost's size, on a logged orvane-sim of its own.
class Wall : public testing::Test {
protected:
    Wall() { grid->resize(617, 493); }

    LoggedSim site;
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    Control control{site.address().toStdU16String()};
    QWidget* grid = control.window();
};

// Only sources that can play are given to windows, in the order of their names, after one read of
// the object tree, however many windows start together.
TEST_F(Wall, PlaysOnlyPlayableSourcesAfterOneTreeRead)
{
    for (int w : {1, 2, 4})
        ASSERT_EQ(control->OpenWindow(number(w).get()), S_OK);
    ASSERT_TRUE(waitFor([&] { return strings(grid, "states").mid(0, 2) == QStringList({"live", "live"}); }))
        << strings(grid, "states").join(u',').toStdString();
    EXPECT_EQ(strings(grid, "catalog"),
              QStringList({"Video\\Cameras\\Alpha", "Video\\Cameras\\Bravo", "Video\\Cameras\\Charlie"}));
    EXPECT_EQ(strings(grid, "sources").mid(0, 4), QStringList({"cam-a", "cam-b", "cam-c", ""}));
    EXPECT_EQ(strings(grid, "names").mid(0, 2), QStringList({"Alpha", "Bravo"}));
    EXPECT_EQ(strings(grid, "states").at(3), QStringLiteral("no source"));
    EXPECT_EQ(site.times(QStringLiteral("GET /enum/all ")).size(), 1u);
    for (const char* never : {"/arc/video", "/dark/video", "/codec/video", "/broken/video", "/cam-c/video"})
        EXPECT_TRUE(site.times(QString::fromLatin1(never)).empty()) << never;
}

// Layouts from the menu, a window opened out of sight brought into view, a maximised cell, and
// cells out of sight that make no requests and come back marked old; the layout is saved.
TEST_F(Wall, LayoutsMaximiseAndIdleCells)
{
    grid->show();
    EXPECT_EQ(grid->property("layout").toInt(), 16);
    ASSERT_EQ(control->OpenWindow(number(1).get()), S_OK);
    ASSERT_TRUE(waitFor([&] { return strings(grid, "states").at(0) == "live"; }));

    // The cell's own menu: 2 x 2.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->findChild<QAction*>(QStringLiteral("Layout4"))->trigger();
        menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), grid->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(grid, &click);
    EXPECT_EQ(grid->property("layout").toInt(), 4);
    EXPECT_EQ(grid->property("visibleWindows").toList(), list({1, 2, 3, 4}));

    ASSERT_EQ(control->OpenWindow(number(6).get()), S_OK);
    EXPECT_EQ(grid->property("visibleWindows").toList(), list({5, 6, 7, 8}));
    EXPECT_EQ(grid->property("selectedWindow").toInt(), 6);
    // Window 1 is out of sight: at most the request it had begun, then nothing.
    QTest::qWait(300);
    const std::size_t hidden = site.times(QStringLiteral("/cam-a/video")).size();
    QTest::qWait(2500);
    EXPECT_EQ(site.times(QStringLiteral("/cam-a/video")).size(), hidden);

    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->property("maximisedWindow").toInt(), 6);
    EXPECT_EQ(grid->property("visibleWindows").toList(), list({6}));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(grid->property("maximisedWindow").toInt(), 0);
    EXPECT_EQ(grid->property("visibleWindows").toList(), list({5, 6, 7, 8}));

    // Back in view, window 1 shows its last frame marked old until a new one comes.
    ASSERT_EQ(control->OpenWindow(number(1).get()), S_OK);
    EXPECT_TRUE(grid->property("staleWindows").toList().contains(1) ||
                waitFor([&] { return grid->property("staleWindows").toList().contains(1); }, 1000));
    EXPECT_TRUE(waitFor([&] { return !grid->property("staleWindows").toList().contains(1); }));

    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->rect().center() + QPoint(20, 20)); // window 4
    EXPECT_EQ(grid->property("maximisedWindow").toInt(), 4);
    EXPECT_TRUE(grid->property("playingWindows").toList().contains(4));
    ASSERT_EQ(control.check(control->SaveSettings(text(settings).get())), "");
    Control again(u"127.0.0.1:1");
    ASSERT_EQ(again.check(again->LoadSettings(text(settings).get())), "");
    EXPECT_EQ(again.window()->property("layout").toInt(), 4);
    EXPECT_EQ(again.window()->property("maximisedWindow").toInt(), 4);
}

// A stopped server: the picture is marked old, the cell names the server, a snapshot is refused;
// the server back: live again in every cell, and the source list is read again.
TEST_F(Wall, OutageIsMarkedAndRecovered)
{
    for (int w : {1, 2})
        ASSERT_EQ(control->OpenWindow(number(w).get()), S_OK);
    ASSERT_TRUE(waitFor([&] { return strings(grid, "states").mid(0, 2) == QStringList({"live", "live"}); }));

    site.sim.stop();
    ASSERT_TRUE(waitFor([&] { return grid->property("staleWindows").toList() == list({1, 2}); }));
    EXPECT_EQ(strings(grid, "states").mid(0, 2), QStringList({"offline", "offline"}));
    EXPECT_TRUE(strings(grid, "problems").at(1).startsWith(site.address() + u':'))
        << strings(grid, "problems").at(1).toStdString();
    const std::string refused = control.check(control->Snapshot(text(QDir::temp().filePath("x.jpg")).get()));
    EXPECT_NE(refused.find("s old"), std::string::npos) << refused;

    site.sim.start();
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return grid->property("staleWindows").toList().isEmpty(); }));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - back);
    std::printf("live again %lld ms after the server came back (the longest wait between attempts is 2000 ms)\n",
                static_cast<long long>(took.count()));
    // The longest wait, plus a second for a loaded machine to fetch, decode and notice the frame.
    EXPECT_LT(took.count(), 3000);
    EXPECT_EQ(strings(grid, "states").mid(0, 2), QStringList({"live", "live"}));
    EXPECT_TRUE(waitFor([&] { return site.times(QStringLiteral("GET /enum/all ")).size() == 2; }));
}

// What cannot play is asked for every 10 s, not four times a second; a login is asked for once.
TEST_F(Wall, RefusedSourcesBackOffAndTheLoginIsAskedOnce)
{
    ASSERT_EQ(control->OpenWindow(number(1).get()), S_OK);
    ASSERT_EQ(control->SetSource(text(QStringLiteral("missing")).get()), S_OK);
    ASSERT_EQ(control->OpenWindow(number(2).get()), S_OK);
    ASSERT_EQ(control->SetSource(text(QStringLiteral("cam-c")).get()), S_OK);
    ASSERT_TRUE(waitFor([&] { return loginDialog(grid) != nullptr; }));
    loginDialog(grid)->reject();
    ASSERT_TRUE(waitFor([&] { return site.times(QStringLiteral("/missing/video")).size() >= 2 &&
                                     site.times(QStringLiteral("/cam-c/video")).size() >= 2; },
                        25000));
    EXPECT_EQ(strings(grid, "states").mid(0, 2), QStringList({"not playable", "login needed"}));
    EXPECT_EQ(loginDialog(grid), nullptr); // not asked again
    for (const char* source : {"/missing/video", "/cam-c/video"}) {
        const std::vector<double> t = site.times(QString::fromLatin1(source));
        ASSERT_EQ(t.size(), 2u) << source;
        EXPECT_GE(t[1] - t[0], 9.9) << source;
        EXPECT_LE(t[1] - t[0], 11.0) << source;
    }
}

// The login typed once serves every cell of the server, and is never written to the settings.
TEST_F(Wall, LoginServesEveryCellAndStaysOutOfTheSettings)
{
    for (int w : {1, 2}) {
        ASSERT_EQ(control->OpenWindow(number(w).get()), S_OK);
        ASSERT_EQ(control->SetSource(text(QStringLiteral("cam-c")).get()), S_OK);
    }
    ASSERT_TRUE(waitFor([&] { return loginDialog(grid) != nullptr; }));
    QDialog* dialog = loginDialog(grid);
    dialog->findChild<QLineEdit*>(QStringLiteral("UserEdit"))->setText(QStringLiteral("op"));
    dialog->findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("s3cr3t-pass"));
    dialog->accept();
    ASSERT_TRUE(waitFor([&] { return strings(grid, "states").mid(0, 2) == QStringList({"live", "live"}); }))
        << strings(grid, "states").join(u',').toStdString();
    // Named once the source list, read meanwhile, has come.
    EXPECT_TRUE(waitFor([&] { return strings(grid, "names").mid(0, 2) == QStringList({"Charlie", "Charlie"}); }));
    ASSERT_EQ(control.check(control->SaveSettings(text(settings).get())), "");
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("cam-c"));
    EXPECT_FALSE(saved.contains("s3cr3t"));
}

} // namespace
