#pragma once
#include <optional>
#include <string_view>

namespace orvane::qt {

// The two options a window program answers on its console before it makes the application
// object, so that no display is needed: "--help" prints usage, "--version" prints the program's
// name and the release. Only a first argument that is exactly one of them counts; anything else
// is left to the program, which goes on as it always has. Returns the exit status when the
// program is done, nothing when it should go on. Call from main() before anything else.
std::optional<int> AnswerInfoOption(int argc, char** argv, std::string_view program, std::string_view usage);

} // namespace orvane::qt
