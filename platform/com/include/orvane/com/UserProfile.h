#pragma once
#include <filesystem>

namespace orvane::com {

// The signed-in user's home folder as the password database gives it (programs here read no
// environment variables). Throws std::runtime_error when the user has no usable entry.
std::filesystem::path userProfileDir();

} // namespace orvane::com
