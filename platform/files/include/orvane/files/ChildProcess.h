#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::files {

struct ChildRun {
    int status = -1; // the exit status; -1 when it could not start, was killed or ran out of time
    std::string out;
    std::string err;
};

// Runs a program (found on PATH) with its arguments in `workingFolder` (this process's when
// empty), standard input empty, and collects its output. A program still running after `bound`
// is killed. For tools that tests and scripts ask (ffprobe, sha256sum): posix_spawn starts the
// child on a stack of its own, so threads of the caller that race-detection tools watch stay
// undisturbed. Any thread. Throws nothing but bad_alloc.
ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& workingFolder = {},
                  std::chrono::milliseconds bound = std::chrono::seconds(60));

} // namespace orvane::files
