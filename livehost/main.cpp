/*
 * Answers the help and version options before any QApplication exists, so that step needs no
 * display; otherwise RunLiveHost gets a factory, which lets it catch a constructor that throws.
 */
#include <QApplication>

#include "UMain.h"
#include "orvane/qt/InfoOptions.h"

namespace {

constexpr const char* kUsage =
    "Usage: LiveHost\n"
    "       LiveHost --help | --version\n"
    "\n"
    "A window program: hosts the live-video control, sixteen video windows playing live frames\n"
    "from the server named in its settings (~/settings.ini). Shortcuts and menus: man LiveHost.\n";

} // namespace

int main(int argc, char* argv[])
{
    if (const auto status = orvane::qt::AnswerInfoOption(argc, argv, "LiveHost", kUsage))
        return *status;
    QApplication app(argc, argv);
    return RunLiveHost([] { return new TForm1; });
}
