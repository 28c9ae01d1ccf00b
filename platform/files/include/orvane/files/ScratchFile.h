#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace orvane::files {

class ExclusiveTempFile;

// A scratch file of a fixed name that goes beside the program when the program's folder can take
// it, and otherwise, without a word, into a private folder of the user's own: a fresh folder
// (mode 0700, made by mkdtemp) in the session's runtime folder when that is the user's own and
// closed to others, else in the temporary folder. Both the file and such a folder go again with
// the object. Made as ExclusiveTempFile makes its file (no link followed, exclusive create);
// when no place can take it, the first rewrite() throws the error met beside the program.
// One thread at a time.
class ScratchFile final {
public:
    // preferredDir: the program's folder (empty or relative: go straight to the private folder);
    // name: the file's name; privatePrefix: the start of the private folder's name.
    ScratchFile(const std::string& preferredDir, const std::string& name, const std::string& privatePrefix);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Where the file is; empty when no place could take it.
    const std::string& path() const;
    bool isOpen() const;
    // Rewinds, cuts the file to zero bytes and writes the whole of bytes.
    void rewrite(std::string_view bytes);

private:
    std::string m_privateDir; // the folder made for the file, removed after it; empty when none
    std::unique_ptr<ExclusiveTempFile> m_file; // none when no place could take it
    std::string m_failure;                      // what rewrite() throws then
};

} // namespace orvane::files
