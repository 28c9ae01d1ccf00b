/*
 * Finds the current user's home folder in the password database, by real user id and not from the
 * HOME variable, and throws when there is no usable absolute path.
 */
#include "orvane/com/UserProfile.h"

#include <pwd.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace orvane::com {

std::filesystem::path userProfileDir()
{
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir)
        throw std::runtime_error("The current user has no entry in the password database");
    // Copies the text, since pw_dir points into the local buffer.
    std::filesystem::path home(found->pw_dir);
    if (!home.is_absolute())
        throw std::runtime_error("The current user's home folder is not an absolute path");
    return home;
}

} // namespace orvane::com
