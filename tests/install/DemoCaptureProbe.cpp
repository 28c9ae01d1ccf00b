// Loaded into an installed OrvaneDemo with LD_PRELOAD by the installed-tree tests. It works the
// program as a user would: dismisses the start-up notice, says "ready: <program folder>" and
// waits until the test has taken that folder away, then connects to ORVANE_PROBE_SERVER
// ("host:port"), chooses the first service row from the keyboard, presses Capture and, once the
// capture window shows its XML from the scratch file, says "xml: <file>". Then it leaves the
// program running for the test to end from outside. "failed: <why>" (exit 4) when a step does
// not come within its bound.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kBoundMs = 60000;

enum class Step { Notice, FolderGone, Capture, Done };

struct State {
    Step step = Step::Notice;
    QElapsedTimer since;
    QString programDir;
};

void say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

[[noreturn]] void fail(const char* why)
{
    say(QByteArray("failed: ") + why);
    ::_exit(4);
}

QWidget* shownWindow(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
    return nullptr;
}

void connectAndCapture(QWidget* form)
{
    const QString server = QString::fromLocal8Bit(std::getenv("ORVANE_PROBE_SERVER"));
    auto* host = form->findChild<QLineEdit*>(QStringLiteral("HostEdit"));
    auto* port = form->findChild<QLineEdit*>(QStringLiteral("PortEdit"));
    auto* connectButton = form->findChild<QPushButton*>(QStringLiteral("ConnectButton"));
    auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("ServicesView"));
    auto* capture = form->findChild<QPushButton*>(QStringLiteral("CaptureButton"));
    if (!host || !port || !connectButton || !tree || !capture || !server.contains(u':'))
        fail("controls or ORVANE_PROBE_SERVER missing");
    host->setText(server.section(u':', 0, 0));
    port->setText(server.section(u':', 1));
    connectButton->click(); // the connect request runs to its end here
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root || root->childCount() == 0)
        fail("no service rows after Connect");
    tree->setFocus();
    tree->setCurrentItem(root->child(0));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(tree, &press);
    capture->click();
}

void look(State* s)
{
    if (s->since.hasExpired(kBoundMs))
        fail("a step did not come within the bound");
    switch (s->step) {
    case Step::Notice:
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->accept();
        } else if (shownWindow("MainForm")) {
            s->programDir = QCoreApplication::applicationDirPath();
            say("ready: " + QFile::encodeName(s->programDir));
            s->step = Step::FolderGone;
        }
        break;
    case Step::FolderGone:
        if (!QFileInfo(s->programDir).isDir()) {
            connectAndCapture(shownWindow("MainForm"));
            s->step = Step::Capture;
        }
        break;
    case Step::Capture:
        if (QWidget* capture = shownWindow("CaptureForm")) {
            auto* status = capture->findChild<QStatusBar*>(QStringLiteral("StatusBar"));
            auto* browser = capture->findChild<QWidget*>(QStringLiteral("WebBrowser"));
            const QUrl url = browser ? browser->property("url").toUrl() : QUrl();
            if (status && status->currentMessage().contains(QStringLiteral("Failed!")))
                fail(status->currentMessage().toUtf8().constData());
            if (url.isLocalFile()) {
                say("status: " + (status ? status->currentMessage().toUtf8() : QByteArray()));
                say("xml: " + QFile::encodeName(url.toLocalFile()));
                s->step = Step::Done;
            }
        }
        break;
    case Step::Done:
        return; // the test ends the program
    }
    QTimer::singleShot(20, qApp, [s] { look(s); });
}

void startLooking()
{
    auto* s = new State; // lives as long as the process
    s->since.start();
    QTimer::singleShot(0, qApp, [s] { look(s); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startLooking)
