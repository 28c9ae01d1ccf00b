/*
 * The main window is driven as a user would drive it, by filling fields, pressing buttons and keys
 * and clicking tree rows, and then its status bar, tree, active service and browser address are
 * read back. Where a server is needed, a SimProcess serves the test site and connectTo copies its
 * host and port into the form. Rows exist only after a connect, so that step comes before any row
 * is looked up. The results are read straight after the click, which relies on the connect
 * finishing before click() returns. The last test instead compares the window's actions with the
 * manual page.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineView>

#include <string_view>

#include "orvane/qt/testing/ManualCheck.h"
#include "ProxyTexts.h"
#include "StartupNotice.h"
#include "UCaptureForm.h"
#include "support/GuiHelpers.h"
#include "orvane/sim/SimProcess.h"

using orvane::demo::testing::DataFile;
using orvane::demo::testing::MainFormFixture;
using orvane::sim::SimProcess;

namespace {

QString statusOf(const MainFormFixture& f)
{
    return f.form->statusBar()->currentMessage();
}

void connectTo(MainFormFixture& f, const SimProcess& sim)
{
    f.control<QLineEdit>("HostEdit")->setText(QString::fromStdString(sim.host()));
    f.control<QLineEdit>("PortEdit")->setText(QString::fromStdString(sim.port()));
    f.control<QPushButton>("ConnectButton")->click();
}

// Walks child indexes down from the first top-level row, so {0, 0, 2} is the third child of the
// first child of the first service, and an empty path is the root itself. An empty tree or an
// index out of range gives null, which later steps pass on.
QTreeWidgetItem* rowAt(const MainFormFixture& f, std::initializer_list<int> path)
{
    QTreeWidgetItem* row = f.control<QTreeWidget>("ServicesView")->topLevelItem(0);
    for (int i : path)
        row = row != nullptr ? row->child(i) : nullptr;
    return row;
}

void clickRow(MainFormFixture& f, QTreeWidgetItem* row)
{
    auto* view = f.control<QTreeWidget>("ServicesView");
    // The row's rectangle is in viewport coordinates, so the row has to be scrolled into view
    // first or the click would land outside the visible area. The event goes to the viewport
    // because that is the widget in which an item view receives its mouse input.
    view->scrollToItem(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(row).center());
}

// The extra arguments follow the site file, which lets a test add faults to the same site. The
// caller must keep the returned object for as long as the form talks to the server.
SimProcess siteSim(std::vector<std::string> extra = {})
{
    std::vector<std::string> args{"--site", DataFile("site.xml")};
    args.insert(args.end(), extra.begin(), extra.end());
    return SimProcess(args);
}

} // namespace

TEST(MainForm, StartsWithTheNoticeAndTheInitialControls)
{
    MainFormFixture f;
    ASSERT_EQ(f.dismisser.texts().size(), 1);
    EXPECT_EQ(f.dismisser.texts().at(0), orvane::demo::StartupNoticeText());
    // The notice breaks its lines with carriage returns alone: two of them and no line feed.
    EXPECT_EQ(f.dismisser.texts().at(0).count(QChar(13)), 2);
    EXPECT_FALSE(f.dismisser.texts().at(0).contains(QChar(10)));
    EXPECT_EQ(f.form->windowTitle(), "SOFTWARE");
    EXPECT_EQ(f.control<QLineEdit>("HostEdit")->text(), "127.0.0.1");
    EXPECT_EQ(f.control<QLineEdit>("PortEdit")->text(), "3107");
    EXPECT_TRUE(f.control<QLineEdit>("ProxyServerEdit")->text().isEmpty());
    EXPECT_TRUE(f.control<QRadioButton>("NameRButton")->isChecked());
    EXPECT_EQ(f.control<QRadioButton>("NameRButton")->text(), "Access by Name" + QString(26, ' ') + "[ Simple ]");
    EXPECT_EQ(f.control<QRadioButton>("MonikerRButton")->text(),
              "Access by Moniker" + QString(20, ' ') + "[    Safe   ]");
    EXPECT_TRUE(f.control<QCheckBox>("ExCheckBox")->isChecked());
    EXPECT_EQ(f.control<QTreeWidget>("ServicesView")->topLevelItemCount(), 0);
    EXPECT_EQ(f.form->ActiveService(), nullptr);
    EXPECT_TRUE(statusOf(f).isEmpty());
    for (const char* name : {"HostEdit", "PortEdit", "ConnectButton", "ProxyServerEdit", "ProxyPortEdit",
                             "NameRButton", "MonikerRButton", "ExCheckBox", "ServicesView", "CaptureButton",
                             "ConfigWebBrowser", "Image1", "StatusBar"}) {
        QWidget* w = f.control<QWidget>(name);
        ASSERT_NE(w, nullptr) << name;
        // Only the status bar, whose text changes, leaves its name to what it shows.
        EXPECT_EQ(w->accessibleName().isEmpty(), std::string_view(name) == "StatusBar") << name;
    }
}

TEST(MainForm, ConnectBuildsTheTreeWithRowsIconsAndNamePaths)
{
    SimProcess sim = siteSim();
    MainFormFixture f;
    connectTo(f, sim);
    // The byte count depends on the served tree, so the pattern accepts any number but fixes the
    // text around it.
    EXPECT_TRUE(QRegularExpression("^Connecting to server \\.\\.\\. Done! \\d+ bytes recived\\.$")
                    .match(statusOf(f))
                    .hasMatch())
        << statusOf(f).toStdString();

    auto* view = f.control<QTreeWidget>("ServicesView");
    ASSERT_EQ(view->topLevelItemCount(), 1);
    QTreeWidgetItem* root = view->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Test site");
    // The root row shows only the site's title and has no service behind it, so code that takes a
    // service from a row must accept null.
    EXPECT_EQ(TMainForm::ServiceOf(root), nullptr);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Датчики"));

    // The visible text and the two addresses are separate values: the row "Video" has the name
    // path "Orvane.Video", and each level below adds a slash and its own text. The site's title is
    // not part of the path. The moniker belongs to the row alone and does not include its parents.
    // The icon is an index into MyImageList.
    struct Row {
        std::initializer_list<int> path;
        const char* text;
        const char* namePath;
        const char* moniker;
        bool isLeaf;
        int icon;
    };
    const Row rows[] = {
        {{0}, "Video", "Orvane.Video", "svc1", false, 0},
        {{0, 0}, "Cameras", "Orvane.Video/Cameras", "grp1", false, 0},
        {{0, 0, 0}, "Door 1", "Orvane.Video/Cameras/Door 1", "cam 1", true, 1},
        {{0, 0, 1}, "Parking", "Orvane.Video/Cameras/Parking", "cam-off", true, 2},
        {{0, 0, 2}, "Yard", "Orvane.Video/Cameras/Yard", "cam-none", true, 2},
        {{0, 0, 3}, "Mixed", "Orvane.Video/Cameras/Mixed", "cam-mixed", true, 0},
        {{0, 1, 6}, "H264", "Orvane.Video/Frames/H264", "frame-H264", true, 1},
        {{1}, "Датчики", "Orvane.Sensors", "svc2", false, 0},
    };
    for (const Row& r : rows) {
        QTreeWidgetItem* row = rowAt(f, r.path);
        ASSERT_NE(row, nullptr) << r.text;
        EXPECT_EQ(row->text(0), QString::fromUtf8(r.text));
        const TOrvaneService* s = TMainForm::ServiceOf(row);
        ASSERT_NE(s, nullptr) << r.text;
        EXPECT_EQ(s->NamePath, r.namePath);
        EXPECT_EQ(s->Moniker, r.moniker);
        EXPECT_EQ(s->IsLeaf, r.isLeaf);
        EXPECT_EQ(s->Host, sim.host());
        EXPECT_EQ(s->Port, sim.port());
        EXPECT_EQ(row->data(0, Qt::UserRole).toInt(), r.icon) << r.text;
        // The index in UserRole does not prove which picture is shown, so the rendered icon is
        // compared with the list's image pixel by pixel.
        EXPECT_EQ(row->icon(0).pixmap(16, 16).toImage(),
                  f.form->MyImageList().at(r.icon).toImage()) << r.text;
    }
}

struct StatusCase {
    const char* name;
    std::vector<std::string> simArgs;
    const char* host; // nullptr: the simulator's
    const char* proxyHost;
    const char* proxyPort;
    const char* expected; // regular expression
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
};

class MainFormConnectStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(MainFormConnectStatus, ShowsTheRightText)
{
    const StatusCase& c = GetParam();
    SimProcess sim = siteSim(c.simArgs);
    MainFormFixture f;
    // All four fields are filled before the click, since the connect reads them at that moment.
    f.control<QLineEdit>("ProxyServerEdit")->setText(QString::fromLatin1(c.proxyHost));
    f.control<QLineEdit>("ProxyPortEdit")->setText(QString::fromLatin1(c.proxyPort));
    f.control<QLineEdit>("HostEdit")->setText(c.host ? QString::fromLatin1(c.host) : QString::fromStdString(sim.host()));
    f.control<QLineEdit>("PortEdit")->setText(QString::fromStdString(sim.port()));
    f.control<QPushButton>("ConnectButton")->click();
    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.expected)).match(statusOf(f)).hasMatch())
        << statusOf(f).toStdString();
    // The button must be usable again after success and failure alike, or one failed attempt would
    // prevent the next.
    EXPECT_TRUE(f.control<QPushButton>("ConnectButton")->isEnabled());
}

// The two bad proxy port cases form a pair: "80x" is an error only when a proxy host is given, and
// without one the connect succeeds. NotXml ends right after "Failed!" with no reason, while
// XmlWithCharset shows that parameters after text/xml are accepted. Where the reason comes from
// the XML parser or the network, the pattern asks only that some text follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainFormConnectStatus,
    ::testing::Values(
        StatusCase{"EmptyHost", {}, "", "", "", "^Connecting to server \\.\\.\\. Failed! Host field is empty$"},
        StatusCase{"BadProxyPort", {}, nullptr, "127.0.0.1", "80x",
                   "^Connecting to server \\.\\.\\. Failed! '80x' is not a valid integer value$"},
        StatusCase{"BadProxyPortWithoutProxyHost", {}, nullptr, "", "80x",
                   "^Connecting to server \\.\\.\\. Done! \\d+ bytes recived\\.$"},
        StatusCase{"NotXml", {"--fault", "content-type:text/html@tree"}, nullptr, "", "",
                   "^Connecting to server \\.\\.\\. Failed!$"},
        StatusCase{"XmlWithCharset", {"--fault", "content-type:text/xml; charset=windows-1251@tree"}, nullptr, "", "",
                   "^Connecting to server \\.\\.\\. Done! \\d+ bytes recived\\.$"},
        StatusCase{"ErrorStatus", {"--fault", "status:404@tree"}, nullptr, "", "",
                   "^Connecting to server \\.\\.\\. Failed! HTTP/1\\.1 404 Not Found$"},
        StatusCase{"MalformedXml", {"--fault", "malformed-xml@tree"}, nullptr, "", "",
                   "^Connecting to server \\.\\.\\. Failed! .+"},
        StatusCase{"ProxyRefuses", {}, nullptr, "127.0.0.1", "1", "^Connecting to server \\.\\.\\. Failed! .+"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainForm, ConnectsThroughAnHttpProxy)
{
    SimProcess sim = siteSim();
    QTemporaryDir dir;
    quint16 port = 0;
    {
        QTcpServer probe; // a free port for the proxy, which cannot report one of its own
        // Port 0 lets the system choose a free port. The inner block then closes the probe,
        // because tinyproxy could not bind the port while the probe still listened on it.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QFile config(dir.filePath("tinyproxy.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("Port %1\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\nMaxClients 4\n")
                     .arg(port)
                     .toLatin1());
    // Closing writes the buffered text to disk, which must happen before tinyproxy starts and
    // reads the file.
    config.close();
    QProcess proxy;
    // With both channels merged, readAll below finds the log whichever one it is written to. The
    // -d option keeps tinyproxy in the foreground, so QProcess holds the real process and can stop
    // it.
    proxy.setProcessChannelMode(QProcess::MergedChannels);
    proxy.start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), config.fileName()});
    ASSERT_TRUE(proxy.waitForStarted(5000));
    // A started process is not yet a listening one, so short connection attempts are repeated for
    // up to ten seconds until one succeeds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(200);
        },
        10000));

    MainFormFixture f;
    f.control<QLineEdit>("ProxyServerEdit")->setText(QStringLiteral("127.0.0.1"));
    f.control<QLineEdit>("ProxyPortEdit")->setText(QString::number(port));
    connectTo(f, sim);
    EXPECT_TRUE(statusOf(f).startsWith("Connecting to server ... Done! ")) << statusOf(f).toStdString();
    EXPECT_EQ(rowAt(f, {0, 0, 0})->text(0), "Door 1");

    // The proxy is stopped before its output is read so that the log is complete. The log is the
    // real evidence here, because a direct connection would give the same status and the same
    // tree.
    proxy.terminate();
    proxy.waitForFinished(5000);
    EXPECT_TRUE(proxy.readAll().contains("Established connection")) << "the request did not pass the proxy";
}

TEST(MainForm, EnterInHostConnectsEnterInPortDoesNot)
{
    SimProcess sim = siteSim();
    MainFormFixture f;
    auto* host = f.control<QLineEdit>("HostEdit");
    auto* port = f.control<QLineEdit>("PortEdit");
    host->setText(QString::fromStdString(sim.host()));
    port->setText(QString::fromStdString(sim.port()));
    // The port field is tried first, while the status and the tree are still empty; after a
    // successful connect an ignored key could not be told from a second connect.
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_TRUE(statusOf(f).isEmpty());
    EXPECT_EQ(f.control<QTreeWidget>("ServicesView")->topLevelItemCount(), 0);
    QTest::keyClick(host, Qt::Key_Return);
    EXPECT_TRUE(statusOf(f).startsWith("Connecting to server ... Done! ")) << statusOf(f).toStdString();
    EXPECT_EQ(f.control<QTreeWidget>("ServicesView")->topLevelItemCount(), 1);
}

TEST(MainForm, ClickingRowsChoosesTheActiveServiceAndItsAddresses)
{
    SimProcess sim = siteSim();
    MainFormFixture f;
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromStdString(sim.port()));
    auto* byMoniker = f.control<QRadioButton>("MonikerRButton");
    auto* byName = f.control<QRadioButton>("NameRButton");
    auto* extended = f.control<QCheckBox>("ExCheckBox");
    auto* browser = f.control<QWebEngineView>("ConfigWebBrowser");

    QTest::mouseClick(byMoniker, Qt::LeftButton);
    EXPECT_TRUE(statusOf(f).isEmpty()); // no active service yet
    // Access by name is restored so that the first addresses below are built from name paths.
    QTest::mouseClick(byName, Qt::LeftButton);

    connectTo(f, sim);
    // For a leaf row the status shows its video address, ending in "?info" while the extended box
    // is checked and "?jpeg" when it is not. The browser opens the config page of the same
    // service. The space in "Door 1" has to appear as %20 in both.
    clickRow(f, rowAt(f, {0, 0, 0}));
    ASSERT_EQ(f.form->ActiveService(), TMainForm::ServiceOf(rowAt(f, {0, 0, 0})));
    EXPECT_EQ(statusOf(f).toStdString(), QString(base + "Orvane.Video/Cameras/Door%201/video?info").toStdString());
    EXPECT_EQ(browser->url().toString(QUrl::FullyEncoded), base + "Orvane.Video/Cameras/Door%201/config");

    // The box starts checked, so this click clears it.
    QTest::mouseClick(extended, Qt::LeftButton);
    EXPECT_EQ(statusOf(f), base + "Orvane.Video/Cameras/Door%201/video?jpeg");
    // Changing the access mode rebuilds the status and the browser address for the active service
    // at once, without another click on the row.
    QTest::mouseClick(byMoniker, Qt::LeftButton);
    EXPECT_EQ(statusOf(f), base + "cam%201/video?jpeg");
    EXPECT_EQ(browser->url().toString(QUrl::FullyEncoded), base + "cam%201/config");

    // A row that is not a leaf gives an enum address, whatever the extended box says.
    clickRow(f, rowAt(f, {0}));
    EXPECT_EQ(statusOf(f), base + "svc1/enum");
    clickRow(f, rowAt(f, {}));   // the root row keeps the active service
    EXPECT_EQ(statusOf(f), base + "svc1/enum");

    connectTo(f, sim);           // a new Connect forgets it
    EXPECT_EQ(f.form->ActiveService(), nullptr);
    // With no active service the capture button opens nothing, so the capture form stays null.
    f.control<QPushButton>("CaptureButton")->click();
    EXPECT_EQ(f.form->CaptureForm(), nullptr);
}

// Typing a name chooses a row; Enter or Space on it then does what a click does.
TEST(MainForm, EnterOrSpaceOnTheCurrentRowWorksLikeAClick)
{
    SimProcess sim = siteSim();
    MainFormFixture f;
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromStdString(sim.port()));
    auto* view = f.control<QTreeWidget>("ServicesView");
    auto* browser = f.control<QWebEngineView>("ConfigWebBrowser");
    connectTo(f, sim);
    view->expandAll();
    view->setFocus();

    // The order matters: each row must differ from the one activated before it, or the check that
    // choosing alone loads nothing would fail. Return and Enter are separate key codes in Qt, the
    // second being the keypad's, so both are tried.
    const struct {
        std::initializer_list<int> row;
        Qt::Key key;
        QString status;
    } cases[] = {
        {{0}, Qt::Key_Return, base + "Orvane.Video/enum"},
        {{0, 0, 0}, Qt::Key_Space, base + "Orvane.Video/Cameras/Door%201/video?info"},
        {{0, 0}, Qt::Key_Enter, base + "Orvane.Video/Cameras/enum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        QTreeWidgetItem* row = rowAt(f, c.row);
        ASSERT_NE(row, nullptr);
        view->setCurrentItem(row); // as typing its name or the arrow keys do
        EXPECT_NE(f.form->ActiveService(), TMainForm::ServiceOf(row)); // choosing alone loads nothing
        QTest::keyClick(view, c.key);
        EXPECT_EQ(f.form->ActiveService(), TMainForm::ServiceOf(row));
        EXPECT_EQ(statusOf(f).toStdString(), c.status.toStdString());
    }
    // The last row is a group and not a leaf, which shows that groups have a config page too.
    EXPECT_EQ(browser->url().toString(QUrl::FullyEncoded), base + "Orvane.Video/Cameras/config");
}

// The manual page names every action of the tree and of the capture window, with its key.
TEST(Manual, NamesEveryActionAndItsKey)
{
    QFile file(QStringLiteral(ORVANE_DEMO_TEST_DATA "/../../OrvaneDemo.1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Manual page source escapes characters such as hyphens with a backslash, so these are removed
    // to let names and keys match as plain text.
    const QString manual = QString::fromUtf8(file.readAll()).remove(u'\\');
    MainFormFixture f;
    QTemporaryDir dir;
    // The main form is the parent and deletes the capture form, so no delete is needed here.
    auto* capture = new TCaptureForm(f.form.get(), std::make_shared<orvane::demo::ProxyTexts>(), dir.path());
    // The search is recursive and the capture form is a child of the main form, so its actions may
    // already be in this list; the loop adds only those not yet there.
    QList<QAction*> actions = f.form->findChildren<QAction*>();
    for (QAction* action : capture->findChildren<QAction*>())
        if (!actions.contains(action))
            actions << action;
    // Without a lower bound, a search that found no actions would let the manual check pass with
    // nothing compared.
    ASSERT_GE(actions.size(), 7);
    orvane::qt::testing::expectManualNamesActions(manual, actions);
}
