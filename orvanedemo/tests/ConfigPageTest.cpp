// The configuration view of the service tree window: what address the browser gets, the login a
// protected page asks for, and the refresh that any click in the tree runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <vector>

#include "orvane/qt/LoginDialog.h"
#include "orvane/sim/SimProcess.h"
#include "support/GuiHelpers.h"

using orvane::qt::LoginDialog;
using orvane::demo::testing::DataFile;
using orvane::sim::SimProcess;

namespace {

// Runs the main window against a simulated server, with synthetic mouse clicks for the user and a
// timer that answers modal boxes. ConfigFixture connects in its constructor, so a test begins with
// a filled tree; a click there updates the status line and the browser's address. Both are
// compared right after the click, while the page itself loads asynchronously and its text is
// polled up to this limit.
constexpr int kPageWaitMs = 30000;

struct LoginAnswer {
    bool accept;
    const char* user;
    const char* password;
};

// Accepts the start-up notice and answers each login box with the next scripted answer (Cancel
// once the script is used up).
class BoxAnswers final : public QObject {
public:
    explicit BoxAnswers(std::vector<LoginAnswer> logins = {}) : m_logins(std::move(logins))
    {
        // A modal box runs its own event loop and holds up the code that opened it, so the answer
        // has to come from a timer that fires inside that loop.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->accept();
            } else if (auto* login = qobject_cast<LoginDialog*>(modal)) {
                // Counts rejected boxes too. With two scripted answers, turns 0 and 1 use them; a
                // third box gets turn 2, is rejected, and asked() returns 3, so an unexpected
                // extra question shows up in the count.
                const std::size_t turn = m_asked++;
                if (turn < m_logins.size() && m_logins[turn].accept) {
                    login->findChild<QLineEdit*>("UserEdit")->setText(QString::fromLatin1(m_logins[turn].user));
                    login->findChild<QLineEdit*>("PasswordEdit")->setText(QString::fromLatin1(m_logins[turn].password));
                    login->accept();
                } else {
                    login->reject();
                }
            }
        });
        m_timer.start(5);
    }
    std::size_t asked() const { return m_asked; }

private:
    QTimer m_timer;
    std::vector<LoginAnswer> m_logins;
    std::size_t m_asked = 0;
};

struct ConfigFixture {
    SimProcess sim{{"--site", DataFile("config-site.xml")}};
    QTemporaryDir dir;
    // Declared before the form: the timer already runs when the window is created, and the form is
    // destroyed first, while answers, folder and server still exist.
    BoxAnswers answers;
    std::unique_ptr<TMainForm> form;
    QTreeWidget* view = nullptr;

    explicit ConfigFixture(std::vector<LoginAnswer> logins = {}) : answers(std::move(logins))
    {
        form = std::make_unique<TMainForm>(nullptr, dir.path());
        form->show();
        view = control<QTreeWidget>("ServicesView");
        control<QLineEdit>("HostEdit")->setText(QString::fromStdString(sim.host()));
        control<QLineEdit>("PortEdit")->setText(QString::fromStdString(sim.port()));
        control<QPushButton>("ConnectButton")->click();
    }
    template <class T>
    T* control(const char* name) const
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    // Valid only once the tree is filled. In this site, index 0 is the open "stairs" object and
    // index 1 the one whose page asks for a login.
    QTreeWidgetItem* leaf(int index) const { return view->topLevelItem(0)->child(0)->child(0)->child(index); }
    void click(QPoint at) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at); }
    void clickRow(QTreeWidgetItem* row)
    {
        // The row's rectangle is in viewport coordinates, so the row must be scrolled into view
        // for the click to land on it.
        view->scrollToItem(row);
        click(view->visualItemRect(row).center());
    }
    QString status() const { return form->statusBar()->currentMessage(); }
    QWebEngineView* browser() const { return control<QWebEngineView>("ConfigWebBrowser"); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromStdString(sim.port())); }

    // The text the browser shows now (empty when the page does not answer within a few seconds).
    QString pageText() const
    {
        // Shared with the callback, which may come after a wait that gave up.
        auto text = std::make_shared<std::optional<QString>>();
        browser()->page()->toPlainText([text](const QString& t) { *text = t; });
        // The optional tells "not answered yet" from "answered with an empty text", which a page
        // still loading may give.
        if (!QTest::qWaitFor([&] { return text->has_value(); }, 5000))
            return {};
        return **text;
    }
    bool waitForPage(const char* expected) const
    {
        // Asks the page afresh on each round, as the text changes while it loads. A round may
        // itself wait 5 s for an answer, so the total can run somewhat past the limit.
        return QTest::qWaitFor([&] { return pageText().contains(QString::fromLatin1(expected)); }, kPageWaitMs);
    }
};

} // namespace

TEST(ConfigPage, BackslashInAnIdentifierAddressesTheObjectAsTheCaptureDoes)
{
    ConfigFixture f;
    // A real click, so that the button's click handler runs as well; setChecked() would only
    // change the state.
    QTest::mouseClick(f.control<QRadioButton>("MonikerRButton"), Qt::LeftButton);
    f.clickRow(f.leaf(0));
    EXPECT_EQ(f.status(), f.base() + "cams\\stairs/video?info"); // as built; the client sends "/"
    EXPECT_EQ(f.browser()->url().toString(QUrl::FullyEncoded), f.base() + "cams/stairs/config");
    EXPECT_TRUE(f.waitForPage("stairs-config")) << f.pageText().toStdString();
}

struct LoginCase {
    const char* name;
    std::vector<LoginAnswer> answers;
    const char* shown;
    std::size_t asked;
    friend void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }
};

class ProtectedConfigPage : public ::testing::TestWithParam<LoginCase> {};

TEST_P(ProtectedConfigPage, AsksForALoginAndShowsWhatTheServerAnswers)
{
    const LoginCase& c = GetParam();
    ConfigFixture f(c.answers);
    f.clickRow(f.leaf(1));
    EXPECT_TRUE(f.waitForPage(c.shown)) << f.pageText().toStdString();
    EXPECT_EQ(f.answers.asked(), c.asked);
    EXPECT_TRUE(f.status().endsWith("/video?info")); // the program's own texts go on as before

    // Looks at the last answer, so the script must not be empty. The cancelled case skips this
    // part, having no login to remember.
    if (c.answers.back().accept) {
        // Remembered for the run: coming back to the page asks no more.
        f.clickRow(f.leaf(0));
        // Waiting for the other page first matters: otherwise the text left from the first visit
        // could satisfy the next wait.
        EXPECT_TRUE(f.waitForPage("stairs-config")) << f.pageText().toStdString();
        f.clickRow(f.leaf(1));
        EXPECT_TRUE(f.waitForPage(c.shown)) << f.pageText().toStdString();
        EXPECT_EQ(f.answers.asked(), c.asked);
    }
}

// The count includes refused logins: "nope" brings the box back, hence 2. After a cancel the
// browser shows the server's refusal text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtectedConfigPage,
    ::testing::Values(LoginCase{"Accepted", {{true, "op", "pw"}}, "locked-config", 1},
                      LoginCase{"WrongThenRight", {{true, "op", "nope"}, {true, "op", "pw"}}, "locked-config", 2},
                      LoginCase{"Cancelled", {{false, "", ""}}, "authentication required", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TreeClick, EmptySpaceAndExpandersRefreshLikeARowClick)
{
    ConfigFixture f;
    f.clickRow(f.leaf(0));
    EXPECT_EQ(f.status(), f.base() + "Orvane.Video/Cameras/Stairs/video?info");

    // Choices changed without their own click handlers: only a click in the tree shows them.
    f.control<QCheckBox>("ExCheckBox")->setChecked(false);
    f.control<QRadioButton>("MonikerRButton")->setChecked(true);
    // Shows that changing the choices alone leaves the status as it was, so the change below comes
    // from the tree click.
    ASSERT_EQ(f.status(), f.base() + "Orvane.Video/Cameras/Stairs/video?info");
    const QPoint empty(5, f.view->viewport()->height() - 5);
    // Makes sure the point lies below the last row; a tree that filled the viewport would turn
    // this into a row click.
    ASSERT_EQ(f.view->itemAt(empty), nullptr);
    f.click(empty);
    // The stairs leaf still counts as chosen, now with both new choices: the radio button gives
    // "cams\\stairs", the cleared box "?jpeg".
    EXPECT_EQ(f.status(), f.base() + "cams\\stairs/video?jpeg");
    EXPECT_EQ(f.browser()->url().toString(QUrl::FullyEncoded), f.base() + "cams/stairs/config");

    f.control<QCheckBox>("ExCheckBox")->setChecked(true);
    QTreeWidgetItem* root = f.view->topLevelItem(0);
    ASSERT_TRUE(root->isExpanded());
    const QRect rootRect = f.view->visualItemRect(root);
    // The expander sits in the indentation left of the row's rectangle. With an indentation of 20
    // and a left edge at 20, the click goes to x = 10.
    f.click(QPoint(rootRect.left() - f.view->indentation() / 2, rootRect.center().y()));
    EXPECT_FALSE(root->isExpanded()); // the click was on the expander
    // Still the address of the leaf, though the click was beside the root; only the ending follows
    // the box checked again.
    EXPECT_EQ(f.status(), f.base() + "cams\\stairs/video?info");
}
