#pragma once
#include <cstdio>

#include "ProbeOptions.h"

namespace orvaneprobe {

constexpr int kExitCannotListen = 69; // as sysexits' EX_UNAVAILABLE
constexpr int kExitConfig = 78;       // as sysexits' EX_CONFIG

// orvane-probe --listen: loads the modules, binds, prints the port it listens on as one line on
// `out`, serves until SIGINT or SIGTERM and stops its searches. Messages go to `err`: a scrape
// that fails or is cut short gives one line (never a password). Gives the exit status: 0 after a
// signal, kExitConfig for a configuration that cannot be used, kExitCannotListen.
int RunExporter(const ProbeOptions& options, std::FILE* out, std::FILE* err);

} // namespace orvaneprobe
