/*
 * Looks up the process's real user id in the user database and falls back to the number when there
 * is no usable name.
 */
#include "orvane/files/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace orvane::files {

std::string currentUserName()
{
    const uid_t uid = ::getuid();
    // May be -1, when the system states no limit.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name
        && *found->pw_name)
        return found->pw_name;
    return std::to_string(uid);
}

} // namespace orvane::files
