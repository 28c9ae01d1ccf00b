// orvane-screens-demo HOST PORT OUTDIR: OrvaneDemo's service tree window with a configuration page
// and its capture window with multipart frames.
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineView>

#include "Screens.h"
#include "UCaptureForm.h"
#include "UMainForm.h"

using namespace screens;

namespace {

void demoWindows(const Target& target)
{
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
    QObject::connect(browser, &QWebEngineView::loadFinished, &form, [&loaded] { loaded = true; });
    clickRow(tree, findRow(tree, [](QTreeWidgetItem* row) {
        const TOrvaneService* service = TMainForm::ServiceOf(row);
        return service != nullptr && service->Moniker == "cam-entrance";
    }));
    waitFor([&] { return loaded; }, "configuration page");
    shoot(&form, target, "orvanedemo-main");

    control<QPushButton>(&form, "CaptureButton")->click();
    TCaptureForm* capture = form.CaptureForm();
    require(capture != nullptr, "capture window");
    int shown = 0;
    QObject::connect(capture, &TCaptureForm::responseShown, capture, [&shown] { ++shown; });
    waitFor([&] { return shown >= 30; }, "capture frames");
    shoot(capture, target, "orvanedemo-capture");
    capture->close();
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc, argv, "OrvaneDemo", demoWindows);
}
