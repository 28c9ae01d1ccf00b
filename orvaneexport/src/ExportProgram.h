#pragma once
#include <cstdio>
#include <stop_token>
#include <string>
#include <vector>

namespace orvaneexport {

// Exit statuses of orvane-export.
constexpr int kExitWritten = 0;    // every source was written
constexpr int kExitSomeFailed = 1; // some source failed (or the export was cancelled)
constexpr int kExitNoServer = 2;   // the object tree cannot be read
constexpr int kExitUsage = 64;     // as sysexits' EX_USAGE
constexpr int kExitNoInput = 66;   // as sysexits' EX_NOINPUT: the password cannot be read

struct Console {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool errIsTerminal = false; // the progress line is shown there without --progress
};

// The whole program: arguments after the program name (UTF-8), standard input for
// --password-stdin, one line per source's file on `out`, messages and the progress line on
// `err`. `stop` (a signal) cancels every export; their files are closed properly. Gives the exit
// status; never throws (bar running out of memory).
int RunExport(const std::vector<std::string>& arguments, const Console& console, std::stop_token stop);

} // namespace orvaneexport
