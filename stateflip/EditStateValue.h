#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orvane::stateflip {

// Replaces the value of the configuration document's first boolean state element by `value`,
// touching no other byte. Gives nothing when the document holds no such element or its value
// cannot be located. Pure function on 8-bit text; any thread.
std::optional<std::string> EditStateValue(std::string_view text, std::string_view value);

} // namespace orvane::stateflip
