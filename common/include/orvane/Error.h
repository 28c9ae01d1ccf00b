#pragma once
#include <stdexcept>
#include <string>

namespace orvane {

// Every failure of the library is one of these: one message text, shown after a caller's
// "Failed! " prefix exactly as it stands.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace orvane
