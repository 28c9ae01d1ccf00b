#include <cstdio>
#include <string>
#include <vector>

#include "ExportProgram.h"
#include "orvane/files/ConsoleSignals.h"

int main(int argc, char** argv)
{
    // Before any worker starts: Ctrl+C and SIGTERM cancel the exports, whose files are then
    // closed, hashed and described.
    const orvane::files::ConsoleSignals signals;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    orvaneexport::Console console;
    console.errIsTerminal = orvane::files::isTerminal(stderr);
    return orvaneexport::RunExport(arguments, console, signals.token());
}
