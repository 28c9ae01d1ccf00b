#include "orvane/files/SharedLibrary.h"

#include <dlfcn.h>

namespace orvane::files {
namespace {

// dlerror's text of the last failure on this thread (it is kept per thread), or a stand-in when
// the loader gave none.
std::string loaderReason()
{
    const char* why = ::dlerror();
    return why ? why : "the loader gave no reason";
}

} // namespace

SharedLibrary::SharedLibrary(std::string name) : m_name(std::move(name))
{
    ::dlerror(); // an earlier failure's text must not stand for this one
    m_handle = ::dlopen(m_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw LibraryError("Cannot load " + m_name + ": " + loaderReason());
}

void* SharedLibrary::symbol(const char* symbol) const
{
    // A symbol may be null on purpose; only dlerror tells a failure.
    ::dlerror();
    void* address = ::dlsym(m_handle, symbol);
    if (!address)
        throw LibraryError(std::string("Cannot find ") + symbol + " in " + m_name + ": " + loaderReason());
    return address;
}

} // namespace orvane::files
