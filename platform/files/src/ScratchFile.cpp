#include "orvane/files/ScratchFile.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "orvane/Error.h"
#include "orvane/files/ExclusiveTempFile.h"

namespace orvane::files {
namespace {

// The session's runtime folder, when it is what it claims to be: an absolute path to a real
// folder of ours that nobody else can enter. Anything else is passed over for the temporary folder.
std::string runtimeDir()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value == nullptr || value[0] != '/')
        return {};
    struct stat info {};
    if (::lstat(value, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return value;
}

std::string tempDir()
{
    const char* value = std::getenv("TMPDIR");
    return value != nullptr && value[0] == '/' ? value : "/tmp";
}

// A new folder of our own (mode 0700) under base; empty when it cannot be made.
std::string makePrivateDir(const std::string& base, const std::string& prefix)
{
    if (base.empty())
        return {};
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        return {};
    return buffer.data();
}

} // namespace

ScratchFile::ScratchFile(const std::string& preferredDir, const std::string& name, const std::string& privatePrefix)
{
    std::unique_ptr<ExclusiveTempFile> beside;
    if (!preferredDir.empty() && preferredDir.front() == '/') {
        beside = std::make_unique<ExclusiveTempFile>(preferredDir + "/" + name);
        if (beside->isOpen()) {
            m_file = std::move(beside);
            return;
        }
    }
    for (const std::string& base : {runtimeDir(), tempDir()}) {
        std::string dir = makePrivateDir(base, privatePrefix);
        if (dir.empty())
            continue;
        auto file = std::make_unique<ExclusiveTempFile>(dir + "/" + name);
        if (file->isOpen()) {
            m_file = std::move(file);
            m_privateDir = std::move(dir);
            return;
        }
        ::rmdir(dir.c_str());
    }
    // Nowhere: keep the failure beside the program, which is the one worth reporting.
    m_file = std::move(beside);
    m_failure = "Cannot create file \"" + name + "\": the program's folder and the private folders are unavailable";
}

ScratchFile::~ScratchFile()
{
    m_file.reset(); // the file first, then its folder
    if (!m_privateDir.empty())
        ::rmdir(m_privateDir.c_str());
}

const std::string& ScratchFile::path() const
{
    static const std::string none;
    return m_file ? m_file->path() : none;
}

bool ScratchFile::isOpen() const { return m_file && m_file->isOpen(); }

void ScratchFile::rewrite(std::string_view bytes)
{
    if (!m_file)
        throw Error(m_failure);
    m_file->rewrite(bytes);
}

} // namespace orvane::files
