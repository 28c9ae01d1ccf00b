#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace orvane::stateflip {

// The whole program: the command line's parameters (without the program name) as UTF-8 texts,
// the console lines written to `out` as 8-bit text. Never throws; the exit code is always 0.
int RunStateFlip(const std::vector<std::string>& parameters, std::FILE* out);

} // namespace orvane::stateflip
