#include <QApplication>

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
    return orvane::qt::execClosingOnSignals<orvanevideo::TMainForm>(app, QStringLiteral("OrvaneVideo"));
}
