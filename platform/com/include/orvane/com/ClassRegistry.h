#pragma once
#include <filesystem>

#include "orvane/com/Unknown.h"

namespace orvane::com {

// Maps a class identifier to the control library that serves it. Controls live in one folder
// only: a class is registered by a file "<{CLSID}>.clsid" in that folder whose first line is the
// library's bare file name in the same folder. Nothing is looked up on a search path, in the
// working directory or anywhere named from outside. Libraries, once loaded, stay loaded for the
// life of the process (objects they made may still be queued for deletion by the UI toolkit).
// Any thread may call it; the objects it creates belong to the caller's thread.
class ClassRegistry final {
public:
    // `controlsDir` must be absolute.
    explicit ClassRegistry(std::filesystem::path controlsDir);

    // The running program's own controls folder, lib/orvane-clients/controls beside its bin folder.
    static std::filesystem::path programControlsDir();

    const std::filesystem::path& controlsDir() const { return m_controlsDir; }

    // A new instance of the class, asked for `iid`. Throws ComError: "Class not registered ..."
    // for a class without a valid registration, the loader's text for a library that does not
    // load, the factory's failure otherwise.
    ComPtr<IUnknown> createInstance(REFCLSID clsid, REFIID iid) const;

private:
    std::filesystem::path m_controlsDir;
};

} // namespace orvane::com
