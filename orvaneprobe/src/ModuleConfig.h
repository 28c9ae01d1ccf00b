#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "TargetRules.h"

namespace orvaneprobe {

// How the exporter searches a server for one module: the credentials (the password read from
// its file when the configuration is loaded), the time limits, the parallel probes, whether one
// live picture is fetched per playable source, and for a module with a login the targets it
// may be used for.
struct Module {
    std::string Login;
    std::string Password; // never printed, logged or put into a message
    bool CarriesLogin = false; // a login or a password file was given
    std::chrono::milliseconds Timeout{10000}; // the whole search, when the scrape sets no shorter one
    std::int32_t TreeTimeoutMs = 10000;       // read time-out of the object tree request
    int ParallelProbes = 8;
    bool FetchFrame = false;
    TargetRules AllowedTargets;
};

// The modules by name. Without a file there is one, "default": no login, any target.
struct ExporterConfig {
    std::map<std::string, Module> Modules;
};

// A configuration that cannot be used. The message is one line: "FILE:LINE: KEY: reason" (the
// line where the file has it, 1-based); it never quotes a password.
class ConfigError final : public std::runtime_error {
public:
    explicit ConfigError(const std::string& message) : std::runtime_error(message) {}
};

// The configuration of the command-line defaults: module "default" with these parallel probes
// and object tree read time-out.
ExporterConfig DefaultExporterConfig(int parallelProbes, std::int32_t treeTimeoutMs);

// Reads a YAML file like this (every key of a module optional):
//   modules:
//     site_a:
//       login: operator
//       password_file: site_a.password   # relative to this file's folder
//       timeout: 10s                     # ms, s or m
//       tree_timeout: 5s
//       parallel_probes: 8
//       fetch_frame: true
//       allowed_targets: [10.0.0.5:3107, 10.1.0.0/16]
// A module with a login or a password file must name its allowed targets. Throws ConfigError;
// an unknown key is an error, so a misspelt one is not silently ignored.
ExporterConfig LoadExporterConfig(const std::string& path);

} // namespace orvaneprobe
