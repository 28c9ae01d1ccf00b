// orvane-screens-demo HOST PORT OUTDIR: OrvaneDemo's service tree window with a configuration page
// and its capture window with multipart frames.
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWebEngineView>

#include "orvane/qt/LoginDialog.h"
#include "Screens.h"
#include "UCaptureForm.h"
#include "UMainForm.h"

using namespace screens;

namespace {

// Drives one form through three stages in order: a plain configuration page, a page behind a
// login, then the capture window. Each picture of the form or the capture window is taken only
// after its condition has been met, and a stage that fails ends the run through require or an
// exception.
void demoWindows(const Target& target)
{
    // Declared before the form, so the folder outlives the form that was given its path.
    QTemporaryDir scratch;
    TMainForm form(nullptr, scratch.path());
    form.show();
    control<QLineEdit>(&form, "HostEdit")->setText(target.host);
    control<QLineEdit>(&form, "PortEdit")->setText(target.port);
    control<QPushButton>(&form, "ConnectButton")->click();
    auto* tree = control<QTreeWidget>(&form, "ServicesView");
    require(tree->topLevelItemCount() == 1, "object tree");
    tree->expandAll();
    auto* browser = control<QWebEngineView>(&form, "ConfigWebBrowser");
    bool loaded = false;
    // Connected before the row is clicked, so a quick load cannot be missed. The connection stays
    // for the second page too, which is why the flag is cleared before that click.
    QObject::connect(browser, &QWebEngineView::loadFinished, &form, [&loaded] { loaded = true; });
    clickRow(tree, findRow(tree, [](QTreeWidgetItem* row) {
        const TOrvaneService* service = TMainForm::ServiceOf(row);
        return service != nullptr && service->Moniker == "cam-entrance";
    }));
    waitFor([&] { return loaded; }, "configuration page");
    shoot(&form, target, "orvanedemo-main");

    // The demo site's protected camera: the browser's login box, answered with the site's own
    // documented login.
    bool asked = false;
    // Polls from the event loop, because the box appears while the code below is waiting.
    QTimer login;
    QObject::connect(&login, &QTimer::timeout, [&] {
        auto* box = qobject_cast<orvane::qt::LoginDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || asked)
            return;
        // Set before the box is filled in, so a later tick that still finds a box leaves it alone.
        asked = true;
        control<QLineEdit>(box, "UserEdit")->setText(QStringLiteral("operator"));
        control<QLineEdit>(box, "PasswordEdit")->setText(QStringLiteral("secret"));
        shoot(box, target, "orvanedemo-login");
        box->accept();
    });
    login.start(20);
    // Still true from the first page; left so, the wait below would end once the box was answered,
    // before the protected page had loaded.
    loaded = false;
    clickRow(tree, findRow(tree, [](QTreeWidgetItem* row) {
        const TOrvaneService* service = TMainForm::ServiceOf(row);
        return service != nullptr && service->Moniker == "cam-server-room";
    }));
    waitFor([&] { return asked && loaded; }, "protected configuration page");
    login.stop();
    clickRow(tree, findRow(tree, [](QTreeWidgetItem* row) {
        const TOrvaneService* service = TMainForm::ServiceOf(row);
        return service != nullptr && service->Moniker == "cam-entrance";
    }));

    // Read straight after the click with no wait, so the form must set its status text while it
    // handles the row.
    const QString address = form.statusBar()->currentMessage();
    require(address.endsWith(QStringLiteral("/Entrance/video?info")), qPrintable(address));
    control<QPushButton>(&form, "CaptureButton")->click();
    TCaptureForm* capture = form.CaptureForm();
    require(capture != nullptr, "capture window");
    int shown = 0;
    QObject::connect(capture, &TCaptureForm::responseShown, capture, [&shown] { ++shown; });
    // Waits directly instead of through waitFor so that the error can carry the capture window's
    // own status text. Only responses shown after the connection above count towards the ten.
    if (!QTest::qWaitFor([&] { return shown >= 10; }, kWaitMs))
        throw std::runtime_error("capture frames: " + capture->StatusText().toStdString());
    shoot(capture, target, "orvanedemo-capture");
    capture->close();
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc, argv, "OrvaneDemo", demoWindows);
}
