#include "orvane/files/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace orvane::files {
namespace {

constexpr int kMaxLinks = 40; // as the kernel follows them

std::string reasonOf(int error)
{
    return std::generic_category().message(error);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names: links followed as far as they go (a dangling one names the file
// to create).
std::string finalTarget(const std::string& path, const std::string& shownPath)
{
    std::string current = path;
    for (int depth = 0; depth < kMaxLinks; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0)
            throw WriteError(shownPath, reasonOf(errno));
        target.resize(static_cast<std::size_t>(n));
        current = target.starts_with('/') ? target : folderOf(current) + "/" + target;
    }
    throw WriteError(shownPath, reasonOf(ELOOP));
}

// The new file beside the target, removed again unless it was renamed over the target.
class TemporaryBeside final {
public:
    TemporaryBeside(const std::string& target, const std::string& shownPath) : m_shownPath(shownPath)
    {
        // Cut a long name so that the suffix still fits in a file name.
        const std::size_t slash = target.rfind('/') + 1; // npos + 1 == 0
        std::size_t nameLength = std::min<std::size_t>(target.size() - slash, 200);
        while (nameLength > 0 && (static_cast<unsigned char>(target[slash + nameLength]) & 0xC0) == 0x80)
            --nameLength;
        const std::string stem = target.substr(0, slash + nameLength) + ".";
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = stem;
            for (int i = 0; i < 6; ++i)
                m_path += kLetters[pick(random)];
            // 0666: the umask then gives a new file the permissions any new file gets.
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                throw WriteError(m_shownPath, reasonOf(errno));
        }
        if (m_fd < 0)
            throw WriteError(m_shownPath, reasonOf(EEXIST));
    }
    ~TemporaryBeside()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlink(m_path.c_str());
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    void check(bool ok) const
    {
        if (!ok)
            throw WriteError(m_shownPath, reasonOf(errno));
    }

    void write(std::string_view bytes, const struct stat* existing)
    {
        if (existing)
            check(::fchmod(m_fd, existing->st_mode & 07777) == 0);
        while (!bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            check(n >= 0);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        // A disk that could not store the bytes must not replace a good file with a damaged one;
        // a file system that cannot sync at all (EINVAL, EOPNOTSUPP) is no reason to refuse.
        check(::fsync(m_fd) == 0 || errno == EINVAL || errno == EOPNOTSUPP);
        const int fd = std::exchange(m_fd, -1);
        check(::close(fd) == 0);
    }

    void renameOver(const std::string& target)
    {
        check(::rename(m_path.c_str(), target.c_str()) == 0);
        m_renamed = true;
    }

private:
    std::string m_shownPath;
    std::string m_path;
    int m_fd = -1;
    bool m_renamed = false;
};

// The rename itself reaches the disk with the folder; a failure here loses nothing the caller
// could act on, as the new file is in place either way.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

WriteError::WriteError(const std::string& path, const std::string& reason)
    : Error("Cannot write " + path + ": " + reason), m_path(path), m_reason(reason)
{
}

void writeWholeFile(const std::string& path, std::string_view bytes)
{
    if (path.empty())
        throw WriteError(path, reasonOf(ENOENT));
    const std::string target = finalTarget(path, path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // Refused before anything is written: a rename would refuse it too, after the whole write.
    if (exists && S_ISDIR(existing.st_mode))
        throw WriteError(path, reasonOf(EISDIR));
    // A file made read-only is kept as it is, though the folder would let a rename replace it.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw WriteError(path, reasonOf(errno));
    TemporaryBeside temporary(target, path);
    temporary.write(bytes, exists ? &existing : nullptr);
    temporary.renameOver(target);
    syncFolder(folderOf(target));
}

} // namespace orvane::files
