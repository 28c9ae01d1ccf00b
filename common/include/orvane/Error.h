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

// A server's answer with a status outside 200-299: the message is its status line as received;
// the number lets a caller tell a refusal (401, 404) from a passing trouble (5xx).
class HttpStatusError : public Error {
public:
    HttpStatusError(int status, const std::string& statusLine) : Error(statusLine), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

} // namespace orvane
