// orvane-sim: a stand-in for the Orvane server's HTTP interface, for the demo and the tests.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Faults.h"
#include "RequestHandler.h"
#include "Server.h"
#include "Site.h"

namespace {

// Words filled into lines of at most `width` columns, each after `indent` blanks.
std::string wrapped(const std::string& text, std::size_t indent, std::size_t width) {
    // Greedy filling: a line is flushed only when the next word no longer fits. With indent 22 and
    // width 96, a line of 70 characters still takes a word of 3 (22 + 70 + 1 + 3 = 96), while a
    // word of 4 starts a new line.
    std::string out;
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // After the last blank find gives npos, so the minimum clamps it to the text's end; pos
        // then becomes size + 1 and the loop stops.
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        const std::string word = text.substr(pos, end - pos);
        // An empty line is not flushed, so a word too long for the width stands alone on an
        // overlong line instead of leaving a blank one before it.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        pos = end + 1;
    }
    // The loop flushes only when a further word arrives, so the last line is still waiting here.
    if (!line.empty())
        out += std::string(indent, ' ') + line + "\n";
    return out;
}

// The fault and endpoint lists come from the tables the parser reads.
std::string usage() {
    std::string endpoints;
    for (const std::string_view name : orvane::sim::faultEndpointNames())
        endpoints += (endpoints.empty() ? "" : ", ") + std::string(name);
    return "Usage: orvane-sim [--listen HOST:PORT] [--site FILE | --generate N] [--fault KIND[:ARG][@ENDPOINTS]]...\n"
           "                  [--threads N] [--log] [--help]\n"
           "\n"
           "A simulated Orvane server: object tree, configuration documents, scripts lists, live JPEG\n"
           "frames, multipart frames with motion zones, compressed video frames, archive ranges and\n"
           "archive frames, with faults on request.\n"
           "\n"
           "  --listen HOST:PORT  address to listen on (default 127.0.0.1:3107; port 0 picks a free port).\n"
           "                      The first line printed is \"orvane-sim listening on HOST:PORT\".\n"
           "  --site FILE         serve the site described in FILE (see README.md) instead of the demo site\n"
           "  --generate N        serve a generated site of N cameras (for benchmarks)\n"
           "  --fault SPEC        inject a fault for the whole server; repeatable. KIND is one of\n" +
           wrapped(orvane::sim::faultFormsText() + ". ENDPOINTS is a comma list of " + endpoints + " (default all)",
                   22, 96) +
           "  --threads N         worker threads (default: one per core, 2 to 8)\n"
           "  --log               one line per request on standard error\n"
           "  --help              this text\n"
           "\n"
           "SIGINT or SIGTERM stops the server cleanly.\n";
}

struct Options {
    orvane::sim::ServerOptions server;
    std::string siteFile;
    // -1 means the option was not given, because 0 is an accepted count.
    int generate = -1;
    std::vector<orvane::sim::Fault> faults;
};

// Exits with status 2, which sets a wrong command line apart from the status 1 that main returns
// when the site or server fails.
[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "orvane-sim: " << message << "\n\n" << usage();
    std::exit(2);
}

Options parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument and moves i past it, so the loop does not read it as an
        // option. Whatever follows is taken as it is: "--site --log" names a file called "--log".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Exits at once, so arguments after it are not checked, but an error in an earlier one
            // is reported first.
            std::cout << usage();
            std::exit(0);
        } else if (arg == "--listen") {
            const std::string v = value();
            // The last colon separates the port, because an IPv6 host has colons of its own:
            // "[::1]:3107" gives "[::1]" and "3107".
            const auto colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == v.size())
                usageError("--listen wants HOST:PORT");
            o.server.host = v.substr(0, colon);
            o.server.port = v.substr(colon + 1);
            // The brackets only mark off an IPv6 address on the command line, so "[::1]" is passed
            // on as "::1".
            if (o.server.host.size() > 2 && o.server.host.front() == '[' && o.server.host.back() == ']')
                o.server.host = o.server.host.substr(1, o.server.host.size() - 2);
        } else if (arg == "--site") {
            o.siteFile = value();
        } else if (arg == "--generate") {
            const std::string v = value();
            try {
                // stoi stops at the first character that is no digit, so "12x" would pass as 12;
                // comparing used (2) with the length (3) rejects it. The throw below lands in the
                // same handler as stoi's own errors for text and for overflow.
                std::size_t used = 0;
                o.generate = std::stoi(v, &used);
                if (used != v.size() || o.generate < 0 || o.generate > 100000)
                    throw std::invalid_argument(v);
            } catch (const std::exception&) {
                usageError("--generate wants a count from 0 to 100000");
            }
        } else if (arg == "--fault") {
            // A missing value does not reach this handler, since usageError exits rather than
            // throws; the message shown is the one from the fault parser.
            try {
                o.faults.push_back(orvane::sim::parseFaultOption(value()));
            } catch (const std::invalid_argument& e) {
                usageError(e.what());
            }
        } else if (arg == "--threads") {
            try {
                o.server.threads = std::stoi(value());
            } catch (const std::exception&) {
                usageError("--threads wants a number");
            }
        } else if (arg == "--log") {
            o.server.log = true;
        } else {
            usageError("unknown argument '" + arg + "'");
        }
    }
    // Checked after the loop so that the order of the two options does not matter, and with >= so
    // that "--generate 0" counts as given.
    if (!o.siteFile.empty() && o.generate >= 0)
        usageError("--site and --generate exclude each other");
    return o;
}

} // namespace

int main(int argc, char** argv) {
    // A reader that goes away must not kill the server through its standard output.
    std::signal(SIGPIPE, SIG_IGN);
    const Options options = parseArgs(argc, argv);
    try {
        // A site file comes first, then a generated site, then the demo. The site is declared
        // before the handler and the server, so it is destroyed after both.
        std::unique_ptr<orvane::sim::Site> site = !options.siteFile.empty() ? orvane::sim::Site::fromFile(options.siteFile)
                                                  : options.generate >= 0  ? orvane::sim::Site::generated(options.generate)
                                                                           : orvane::sim::Site::demo();
        orvane::sim::RequestHandler handler(*site, options.faults);
        orvane::sim::Server server(handler, options.server);
        // Printed once SIGINT and SIGTERM are caught, so a launcher that has read it may stop us.
        server.run(true, [&] {
            // Host and port are asked of the server, since port 0 in the options says nothing of
            // the port taken. endl flushes: into a pipe the line would otherwise sit in the buffer
            // while a launcher waits for it.
            std::cout << "orvane-sim listening on " << server.host() << ":" << server.port() << std::endl;
        });
        if (options.server.log)
            std::cerr << "orvane-sim: stopped\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvane-sim: " << e.what() << "\n";
        return 1;
    }
}
