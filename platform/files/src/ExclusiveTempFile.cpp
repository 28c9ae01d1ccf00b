#include "orvane/files/ExclusiveTempFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "orvane/Error.h"

namespace orvane::files {
namespace {

std::string systemMessage(int error)
{
    return std::strerror(error);
}

} // namespace

ExclusiveTempFile::ExclusiveTempFile(std::string path) : m_path(std::move(path))
{
    // unlink + O_EXCL: a link planted between the two calls makes the open fail instead of
    // redirecting our writes, so try a few times and then give up.
    int lastError = 0;
    for (int attempt = 0; attempt < 5 && m_fd < 0; ++attempt) {
        if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) {
            lastError = errno;
            break;
        }
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            lastError = errno;
            if (lastError != EEXIST)
                break;
        }
    }
    if (m_fd < 0)
        m_openError = "Cannot create file \"" + m_path + "\". " + systemMessage(lastError);
}

ExclusiveTempFile::~ExclusiveTempFile()
{
    if (m_fd < 0)
        return;
    // Remove the name only while it still points at our file, so a replaced path is left alone.
    struct stat ours {};
    struct stat named {};
    const bool same = ::fstat(m_fd, &ours) == 0 && ::lstat(m_path.c_str(), &named) == 0 &&
                      ours.st_dev == named.st_dev && ours.st_ino == named.st_ino;
    if (same)
        ::unlink(m_path.c_str());
    ::close(m_fd);
}

void ExclusiveTempFile::rewrite(std::string_view bytes)
{
    if (m_fd < 0)
        throw Error(m_openError);
    if (::lseek(m_fd, 0, SEEK_SET) < 0 || ::ftruncate(m_fd, 0) != 0)
        throw Error(systemMessage(errno));
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Error(systemMessage(errno));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace orvane::files
