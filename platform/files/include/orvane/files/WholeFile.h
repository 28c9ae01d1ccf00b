#pragma once
#include <string>
#include <string_view>

#include "orvane/Error.h"

namespace orvane::files {

// A file that could not be written. The message reads "Cannot write <path>: <reason>" with the
// path as the caller gave it and the system's reason; both come apart for callers that word the
// failure their own way.
class WriteError : public Error {
public:
    WriteError(const std::string& path, const std::string& reason);
    const std::string& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

// Replaces the file at `path` with `bytes`, whole or not at all: the bytes go to a new file beside
// it, are synced to the disk and only then renamed over the old one, so a crash, a full disk or a
// failed sync leaves the old file (or none) and never a part of the new one. A symbolic link is
// followed to the file it names; an existing file keeps its permissions, a new one gets the
// usual ones (0666 less the umask); a file we may not write is refused. No fallback to writing in place: a folder where no file can
// be made is an error. Any thread (two writers of one path: the last rename wins).
// Throws WriteError.
void writeWholeFile(const std::string& path, std::string_view bytes);

} // namespace orvane::files
