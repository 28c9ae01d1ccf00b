#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace orvaneprobe {

// Exit statuses of orvane-probe.
constexpr int kExitHealthy = 0;       // every video source is Realtime or Archive
constexpr int kExitDegraded = 1;      // some are "No signal" or "Error"
constexpr int kExitTreeUnreadable = 2;
constexpr int kExitUsage = 64;        // as sysexits' EX_USAGE
constexpr int kExitNoInput = 66;      // as sysexits' EX_NOINPUT: the password cannot be read

// The whole program: arguments after the program name (UTF-8), standard input for
// --password-stdin, the report on `out`, every message on `err`. Gives the exit status; never
// throws (bar running out of memory).
int RunProbe(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out, std::FILE* err);

} // namespace orvaneprobe
