// Lists the video sources of an Orvane server with their states: reads its object tree, asks
// every described source for its scripts list and prints one line per source, in display-name
// order: display name, moniker and state, and for "Error" or "No signal" the reason.
//   orvane-sources [host [port]]        (default 127.0.0.1 3107)
#include <cstdio>
#include <exception>
#include <string>

#include "orvane/CodePage.h"
#include "orvane/VideoServer.h"

int main(int argc, char** argv)
{
    orvane::SearchSettings settings;
    settings.Endpoint = {argc > 1 ? argv[1] : "127.0.0.1", argc > 2 ? argv[2] : "3107"};
    settings.ReadTimeoutMs = 10000;
    try {
        const orvane::VideoServer server(settings);
        const auto sources = server.listSources();
        // Texts from the server are in its 8-bit code page; the console wants UTF-8.
        for (const orvane::SourceStatus& source : sources) {
            std::string line = orvane::fromAnsi(source.Name) + '\t' + orvane::fromAnsi(source.Moniker) + '\t' +
                               orvane::StateText(source.State);
            if (!source.Reason.empty())
                line += '\t' + orvane::fromAnsi(source.Reason);
            std::printf("%s\n", line.c_str());
        }
        std::printf("%zu sources\n", sources.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Failed! %s\n", e.what());
        return 1;
    }
    return 0;
}
