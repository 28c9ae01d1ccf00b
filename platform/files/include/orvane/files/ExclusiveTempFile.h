#pragma once
#include <string>
#include <string_view>

namespace orvane::files {

// A scratch file at a fixed path that this process alone writes: whatever stands at the path when
// it is created (an old file, or a symbolic link planted there) is removed and a fresh file is made
// with owner-only permissions, never following a link. The file is deleted again when the object
// goes (only if the path still names the file we made). Creation failures are remembered, not
// thrown: the owner still opens, and the first rewrite() throws the creation error instead.
// One thread at a time; rewrite() throws orvane::Error with the system's message.
class ExclusiveTempFile final {
public:
    explicit ExclusiveTempFile(std::string path);
    ~ExclusiveTempFile();
    ExclusiveTempFile(const ExclusiveTempFile&) = delete;
    ExclusiveTempFile& operator=(const ExclusiveTempFile&) = delete;

    const std::string& path() const { return m_path; }
    bool isOpen() const { return m_fd >= 0; }
    // Rewinds, cuts the file to zero bytes and writes the whole of bytes.
    void rewrite(std::string_view bytes);

private:
    std::string m_path;
    std::string m_openError;
    int m_fd = -1;
};

} // namespace orvane::files
