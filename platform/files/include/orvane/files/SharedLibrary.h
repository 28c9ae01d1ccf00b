#pragma once
#include <string>

#include "orvane/Error.h"

namespace orvane::files {

// A shared library that cannot be loaded, or lacks a symbol: the text names the library (and the
// symbol) and gives the loader's own reason.
class LibraryError : public Error {
public:
    using Error::Error;
};

// A shared library loaded into this process by its file name (a soname such as
// "libavformat.so.59", found as the dynamic loader finds any library), with its symbols bound at
// once and kept out of the global namespace. A loaded library stays for the process's life, so
// what is looked up in it never dangles; the handle is a plain value. Any thread.
class SharedLibrary final {
public:
    // Throws LibraryError "Cannot load <name>: <reason>".
    explicit SharedLibrary(std::string name);

    // The address of `symbol`, from the library or the libraries it depends on. Throws
    // LibraryError "Cannot find <symbol> in <name>: <reason>".
    void* symbol(const char* symbol) const;
    // The same, as a function pointer of the caller's type (which the caller vouches for).
    template <typename Function>
    Function function(const char* name) const
    {
        return reinterpret_cast<Function>(symbol(name));
    }

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    void* m_handle = nullptr;
};

} // namespace orvane::files
