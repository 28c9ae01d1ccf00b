/*
 * Creates objects from class identifiers through a fixed chain: registration file, library name,
 * loaded library, exported entry point, class factory, instance. A step that fails throws, so each
 * later step can rely on the one before it. A registry holds only its folder; the loaded libraries
 * sit in one table that every registry in the process shares.
 */
#include "orvane/com/ClassRegistry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#include "orvane/com/ClassFactory.h"

namespace orvane::com {

namespace fs = std::filesystem;

namespace {

ComError notRegistered(REFCLSID clsid, const std::string& why)
{
    return ComError(REGDB_E_CLASSNOTREG,
                    hresultText(REGDB_E_CLASSNOTREG) + " " + formatGuid(clsid) + ": " + why);
}

// A bare file name: no folder part, nothing that could leave the controls folder.
bool isBareFileName(const std::string& name)
{
    // A missing or blank first line arrives here as an empty name. The two dot names are folders,
    // not files.
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (const char c : name) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and
        // count as a control character.
        if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

void* loadLibrary(const fs::path& file)
{
    static std::mutex mutex;
    static std::map<fs::path, void*> loaded;
    // Held across the load as well as the lookup, so two threads asking for the same library
    // cannot both load it. A failed load is not recorded, and the next call tries again.
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(file); it != loaded.end())
        return it->second;
    // The path is absolute, so the loader takes it as it stands and searches nowhere.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        throw ComError(CO_E_DLLNOTFOUND,
                       hresultText(CO_E_DLLNOTFOUND) + ": " + (why ? why : file.string()));
    }
    loaded.emplace(file, handle);
    return handle;
}

} // namespace

ClassRegistry::ClassRegistry(fs::path controlsDir) : m_controlsDir(std::move(controlsDir))
{
    if (!m_controlsDir.is_absolute())
        throw std::invalid_argument("The controls folder must be an absolute path");
}

fs::path ClassRegistry::programControlsDir()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // Here the link is read through the non-throwing overload, so a failure surfaces as ComError
    // like the others.
    if (error || !exe.is_absolute())
        throw ComError(E_UNEXPECTED, "Cannot find the program's own folder: " + error.message());
    // The same relative path in the build tree and wherever the programs are installed or
    // unpacked: nothing depends on where the tree was built.
    return (exe.parent_path() / ORVANE_CONTROLS_FROM_BINDIR).lexically_normal();
}

ComPtr<IUnknown> ClassRegistry::createInstance(REFCLSID clsid, REFIID iid) const
{
    const fs::path registration = m_controlsDir / (formatGuid(clsid) + ".clsid");
    std::ifstream in(registration);
    if (!in)
        throw notRegistered(clsid, "no registration in " + m_controlsDir.string());
    std::string libraryName;
    std::getline(in, libraryName);
    // getline removes only the line feed, so a file with CRLF line ends would otherwise give a
    // name ending in a carriage return, which isBareFileName refuses.
    if (!libraryName.empty() && libraryName.back() == '\r')
        libraryName.pop_back();
    if (!isBareFileName(libraryName))
        throw notRegistered(clsid, "the registration does not name a library in the controls folder");

    void* library = loadLibrary(m_controlsDir / libraryName);
    auto entry = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(library, kClassObjectEntryPoint));
    if (!entry)
        throw ComError(CO_E_ERRORINDLL, hresultText(CO_E_ERRORINDLL) + ": " + libraryName
                                            + " has no class object entry point");

    ComPtr<IClassFactory> factory;
    HRESULT hr = entry(clsid, IID_IClassFactory, factory.receive());
    // A success code with a null pointer is also a failure, reported as E_UNEXPECTED because the
    // code itself says nothing went wrong.
    if (FAILED(hr) || !factory)
        throw ComError(FAILED(hr) ? hr : E_UNEXPECTED);
    ComPtr<IUnknown> object;
    hr = factory->CreateInstance(nullptr, iid, object.receive());
    if (FAILED(hr) || !object)
        throw ComError(FAILED(hr) ? hr : E_UNEXPECTED);
    return object;
}

} // namespace orvane::com
