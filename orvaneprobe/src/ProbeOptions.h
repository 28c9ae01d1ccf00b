#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvane/ConsoleOptions.h"

namespace orvaneprobe {

enum class OutputFormat { Table, Json, Prometheus };

// Where the password comes from. Never the command line: it would show in the process list.
using PasswordSource = orvane::console::PasswordSource;

// The command line, checked. Texts are as given (UTF-8); nothing here touches the network.
struct ProbeOptions {
    std::string Host = "127.0.0.1";
    std::string Port = "3107";
    std::string Login;
    PasswordSource Password = PasswordSource::None;
    std::string PasswordFile;
    std::int32_t TimeoutMs = 60000;
    int Jobs = 8;
    OutputFormat Format = OutputFormat::Table;
    bool Help = false;
    // The exporter: serve scrapes on this ADDRESS:PORT instead of searching once.
    std::string Listen;
    std::string ConfigFile; // the exporter's modules; empty: the one module "default"
    int MaxSearches = 4;    // searches at once
    int MaxQueued = 100;    // searches waiting their turn beyond those
};

constexpr int kMaxJobs = 64;
constexpr int kMaxSearches = 256;
constexpr int kMaxQueued = 100000;

// A command line that cannot be run (the console programs' shared one).
using UsageError = orvane::console::UsageError;

// Parses the arguments after the program name. Throws UsageError.
ProbeOptions ParseProbeOptions(const std::vector<std::string>& arguments);

// The --help text.
extern const char* const kProbeUsage;

} // namespace orvaneprobe
