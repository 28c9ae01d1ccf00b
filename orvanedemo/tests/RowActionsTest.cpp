// The service tree's additions: its context menu's copy and open actions, and the leaves'
// tooltips. The clipboard is the offscreen platform's own; the desktop's browser is stood in for
// by a URL handler, as the desktop services offer.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>

#include <initializer_list>

#include "support/GuiHelpers.h"
#include "orvane/sim/SimProcess.h"

using orvane::demo::testing::DataFile;
using orvane::demo::testing::MainFormFixture;
using orvane::sim::SimProcess;

namespace {

// Records what would have gone to the desktop's browser, for as long as it lives.
class BrowserStandIn final : public QObject {
    Q_OBJECT

public:
    // Qt finds the slot by its name at run time, so open must stay a slot of a Q_OBJECT class, and
    // the .moc include at the end of the file must stay too.
    BrowserStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    // The handler table belongs to the whole process, so the scheme is given back here and http
    // addresses opened by later tests do not come to this object.
    ~BrowserStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

// Steps down by child index from the first top-level row: {0, 0, 1} takes its first child, that
// one's first child, then the second child there. An empty path gives the root row itself. An
// index out of range gives null, which the loop carries to the end.
QTreeWidgetItem* rowAt(const MainFormFixture& f, std::initializer_list<int> path)
{
    QTreeWidgetItem* row = f.control<QTreeWidget>("ServicesView")->topLevelItem(0);
    for (int i : path)
        row = row != nullptr ? row->child(i) : nullptr;
    return row;
}

QString copied(QAction* action)
{
    // Cleared first, so that an action that copies nothing gives an empty text and not the one
    // left by the copy before.
    QGuiApplication::clipboard()->clear();
    action->trigger();
    return QGuiApplication::clipboard()->text();
}

// A window connected to its own simulated server. sim is declared before f, so it is running
// before the window is built and is destroyed after it.
struct Connected {
    SimProcess sim{{"--site", DataFile("site.xml")}};
    MainFormFixture f;
    QTreeWidget* view = nullptr;

    Connected()
    {
        f.control<QLineEdit>("HostEdit")->setText(QString::fromStdString(sim.host()));
        f.control<QLineEdit>("PortEdit")->setText(QString::fromStdString(sim.port()));
        // The tests read rows right after construction, without waiting, so they rely on the tree
        // being filled when click() returns.
        f.control<QPushButton>("ConnectButton")->click();
        view = f.control<QTreeWidget>("ServicesView");
    }
    QAction* action(const char* name) const { return view->findChild<QAction*>(QString::fromLatin1(name)); }
    // The tail comes already escaped and is appended after arg() has run, which keeps escapes such
    // as Door%201 away from the place markers.
    QString address(const char* tail) const
    {
        return QStringLiteral("http://%1:%2/").arg(QString::fromStdString(sim.host()), QString::fromStdString(sim.port())) +
               QString::fromLatin1(tail);
    }
};

const char* const kActions[] = {"CopyCaptureUrlAction", "CopyConfigUrlAction", "CopyMonikerAction",
                                "CopyNamePathAction", "OpenConfigPageAction"};

TEST(ServiceTreeMenu, CopiesTheCurrentRowsTextsAndOpensItsPage)
{
    Connected c;
    // Under this policy Qt builds the context menu from the widget's own actions(), so the
    // membership check in the loop shows that each action is in the menu.
    EXPECT_EQ(c.view->contextMenuPolicy(), Qt::ActionsContextMenu);
    for (const char* name : kActions) {
        QAction* action = c.action(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(c.view->actions().contains(action)) << name;
    }
    EXPECT_EQ(c.action("CopyCaptureUrlAction")->text(), QStringLiteral("Copy capture address"));
    EXPECT_EQ(c.action("OpenConfigPageAction")->text(), QStringLiteral("Open configuration page in browser"));

    // The root row has no object: nothing to copy.
    c.view->setCurrentItem(rowAt(c.f, {}));
    for (const char* name : kActions)
        EXPECT_FALSE(c.action(name)->isEnabled()) << name;

    // A leaf, by name with extended information (the window's defaults), then by moniker.
    c.view->setCurrentItem(rowAt(c.f, {0, 0, 0}));
    for (const char* name : kActions)
        EXPECT_TRUE(c.action(name)->isEnabled()) << name;
    EXPECT_EQ(c.f.form->ActiveService(), nullptr) << "the menu's row is not made the active service";
    // A leaf gives video, with ?info for extended information. The space of "Door 1" becomes %20
    // in the address, while the name path and moniker below are copied unescaped.
    EXPECT_EQ(copied(c.action("CopyCaptureUrlAction")), c.address("Orvane.Video/Cameras/Door%201/video?info"));
    EXPECT_EQ(copied(c.action("CopyConfigUrlAction")), c.address("Orvane.Video/Cameras/Door%201/config"));
    EXPECT_EQ(copied(c.action("CopyMonikerAction")), QStringLiteral("cam 1"));
    EXPECT_EQ(copied(c.action("CopyNamePathAction")), QStringLiteral("Orvane.Video/Cameras/Door 1"));
    // The row is not selected again after this click, so the addresses must follow the option
    // without a change of row.
    c.f.control<QRadioButton>("MonikerRButton")->click();
    EXPECT_EQ(copied(c.action("CopyCaptureUrlAction")), c.address("cam%201/video?info"));
    EXPECT_EQ(copied(c.action("CopyConfigUrlAction")), c.address("cam%201/config"));

    // A service row with a Cyrillic description: its name path is its clsid.
    c.view->setCurrentItem(rowAt(c.f, {1}));
    // The moniker option is still on from the step above, hence svc2; a service row gives enum
    // where a leaf gives video.
    EXPECT_EQ(copied(c.action("CopyCaptureUrlAction")), c.address("svc2/enum"));
    EXPECT_EQ(copied(c.action("CopyNamePathAction")), QStringLiteral("Orvane.Sensors"));

    BrowserStandIn browser;
    c.action("OpenConfigPageAction")->trigger();
    // Comparing the whole list also fails the test when the page is opened twice.
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(c.address("svc2/config"))});
}

TEST(ServiceTreeMenu, LeafToolTipsGiveMonikerAndVideoSignal)
{
    Connected c;
    struct Case {
        // The list only refers to its elements. Their arrays live as long as cases, which is
        // initialised directly from the braces, so a Case copied out of this test would be left
        // without its path.
        std::initializer_list<int> path;
        const char* tip;
    };
    // The four leaves cover four signal texts; the row above them and the root must have no tip.
    const Case cases[] = {
        {{0, 0, 0}, "Moniker: cam 1\nVideo signal: yes"},
        {{0, 0, 1}, "Moniker: cam-off\nVideo signal: no (\"True\")"},
        {{0, 0, 2}, "Moniker: cam-none\nVideo signal: no"},
        {{0, 0, 3}, "Moniker: cam-mixed\nVideo signal: unknown (unreadable)"},
        {{0, 0}, ""},
        {{}, ""},
    };
    for (const Case& k : cases) {
        QTreeWidgetItem* row = rowAt(c.f, k.path);
        ASSERT_NE(row, nullptr) << k.tip;
        EXPECT_EQ(row->toolTip(0), QString::fromUtf8(k.tip)) << row->text(0).toStdString();
    }
}

} // namespace

#include "RowActionsTest.moc"
