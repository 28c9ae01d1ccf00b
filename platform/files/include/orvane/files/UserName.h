#pragma once
#include <string>

namespace orvane::files {

// The login name of the user this process runs as, for a record of who made a file; the user's
// number as text when the system knows no name for it. Any thread. Never throws (bar bad_alloc).
std::string currentUserName();

} // namespace orvane::files
