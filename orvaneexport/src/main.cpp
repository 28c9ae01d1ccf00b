#include <cstdio>
#include <string>
#include <vector>

#include "ExportProgram.h"
#include "orvane/files/ConsoleSignals.h"
#include "orvane/media/PreloadMuxer.h"

int main(int argc, char** argv)
{
    // FFmpeg's muxer loads meanwhile: the options, the object tree, the ranges document and the
    // first pictures' fetch all come before the first picture is written.
    orvane::media::preloadMuxer();
    // Before any worker starts: Ctrl+C and SIGTERM cancel the exports, whose files are then
    // closed, hashed and described.
    const orvane::files::ConsoleSignals signals;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    orvaneexport::Console console;
    console.errIsTerminal = orvane::files::isTerminal(stderr);
    return orvaneexport::RunExport(arguments, console, signals.token());
}
