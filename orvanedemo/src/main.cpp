#include <QApplication>

#include "UMainForm.h"
#include "orvane/qt/InfoOptions.h"
#include "orvane/qt/ShutdownCloser.h"

namespace {

constexpr const char* kUsage =
    "Usage: OrvaneDemo\n"
    "       OrvaneDemo --help | --version\n"
    "\n"
    "A window program: connects to an Orvane server, shows its object tree and an object's\n"
    "configuration page, and captures what the selected object sends. The server, the proxy and\n"
    "the access type are chosen in the window. Shortcuts and menus: man OrvaneDemo.\n";

} // namespace

int main(int argc, char* argv[])
{
    if (const auto status = orvane::qt::AnswerInfoOption(argc, argv, "OrvaneDemo", kUsage))
        return *status;
    // The embedded browsers need contexts shared before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneDemo"));
    // Ended from outside (kill, logout, Ctrl+C), the program closes as if the user closed it, so
    // the capture window's scratch file goes too.
    return orvane::qt::execClosingOnSignals<TMainForm>(app, QStringLiteral("OrvaneDemo"));
}
