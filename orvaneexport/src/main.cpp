#include <cstdio>
#include <string>
#include <vector>

#include "ExportProgram.h"
#include "orvane/files/ConsoleSignals.h"
#include "orvane/media/PreloadMuxer.h"

int main(int argc, char** argv)
{
    // Before any thread starts (FFmpeg's loader too, which inherits the blocked signals): Ctrl+C
    // and SIGTERM cancel the exports, whose files are then closed, hashed and described.
    const orvane::files::ConsoleSignals signals;
    // FFmpeg's muxer loads meanwhile: the options, the object tree, the ranges document and the
    // first pictures' fetch all come before the first picture is written.
    orvane::media::preloadMuxer();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    orvaneexport::Console console;
    console.errIsTerminal = orvane::files::isTerminal(stderr);
    return orvaneexport::RunExport(arguments, console, signals.token());
}
