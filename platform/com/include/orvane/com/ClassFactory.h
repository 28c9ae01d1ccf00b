#pragma once
#include "orvane/com/Unknown.h"

namespace orvane::com {

inline constexpr IID IID_IClassFactory = guidLiteral("{00000001-0000-0000-C000-000000000046}");

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(std::int32_t lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The entry point every control library exports under the name kClassObjectEntryPoint, with C
// linkage: hands out the class factory of one of its classes.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
inline constexpr const char* kClassObjectEntryPoint = "DllGetClassObject";

} // namespace orvane::com
