#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvane/ConsoleOptions.h"

namespace orvaneexport {

using orvane::console::PasswordSource;
using orvane::console::UsageError;

// The command line, checked. Texts are as given (UTF-8); nothing here touches the network.
struct ExportOptions {
    std::string Host = "127.0.0.1";
    std::string Port = "3107";
    std::string Login;
    PasswordSource Password = PasswordSource::None;
    std::string PasswordFile;
    std::int32_t TimeoutMs = 60000;     // the object tree's and the ranges' read time-out
    std::vector<std::string> Sources;   // display names or monikers, in the order given
    int Jobs = 1;
    // A range: archive time values (local wall-clock milliseconds), begin inclusive, end not.
    std::optional<std::int64_t> BeginMs;
    std::optional<std::int64_t> EndMs;
    bool Live = false;
    std::int32_t DurationSeconds = 0;
    std::int32_t FramePeriodMs = 40;
    std::string Output;                 // a file (one source) or a folder; empty: this folder
    std::uint64_t FreeSpaceFloorMiB = 1024;
    bool Progress = false;              // the progress line also when standard error is no terminal
    bool Help = false;
    bool Version = false;
};

constexpr int kMaxJobs = 16;

// Parses the arguments after the program name. Throws UsageError.
ExportOptions ParseExportOptions(const std::vector<std::string>& arguments);

// "2026-12-17T08:30", "2026-12-17 08:30:15.250" or "2026-12-17" (midnight), local time, as an
// archive time value. Throws UsageError naming the option.
std::int64_t ParseLocalTime(const std::string& text, const std::string& option);

extern const char* const kExportUsage;

} // namespace orvaneexport
