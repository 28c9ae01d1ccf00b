#include <QApplication>
#include <QMessageBox>
#include <memory>

#include "UMainForm.h"
#include "orvane/qt/InfoOptions.h"
#include "orvane/qt/ShutdownCloser.h"

namespace {

constexpr const char* kUsage =
    "Usage: OrvaneVideo\n"
    "       OrvaneVideo --help | --version\n"
    "\n"
    "A window program: finds an Orvane server's video sources, shows live video and plays back\n"
    "archive ranges. The server, login, password and time-out are chosen in the window.\n"
    "Shortcuts and menus: man OrvaneVideo.\n";

} // namespace

int main(int argc, char* argv[])
{
    if (const auto status = orvane::qt::AnswerInfoOption(argc, argv, "OrvaneVideo", kUsage))
        return *status;
    QApplication app(argc, argv);
    // Ended from outside (kill, logout, Ctrl+C), the program closes as if the user closed it.
    std::unique_ptr<orvane::qt::ShutdownCloser> shutdown;
    QString shutdownError;
    try {
        shutdown = std::make_unique<orvane::qt::ShutdownCloser>();
    } catch (const std::exception& e) {
        shutdownError = QString::fromUtf8(e.what());
    }
    // The main window is the only window made at start; the notice box shows before it opens.
    orvanevideo::TMainForm form;
    if (shutdown) {
        if (shutdown->shutdownRequested())
            return 0;
        shutdown->setMainWindow(&form);
    }
    form.show();
    if (!shutdownError.isEmpty())
        QMessageBox::warning(&form, QStringLiteral("OrvaneVideo"), shutdownError);
    return app.exec();
}
