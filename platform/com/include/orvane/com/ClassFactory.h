#pragma once
#include <new>

#include "orvane/com/ComObject.h"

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

// The class factory of a library that serves one class, `Object` (a ComObject made by its
// default constructor). Static: the library stays loaded once loaded (see ClassRegistry), so
// neither its count nor LockServer keeps anything alive. Aggregation is not offered.
template <class Object>
class ClassFactory final : public StaticComObject<ClassFactory<Object>, IClassFactory> {
public:
    ClassFactory() = default;

    void* findInterface(REFIID iid)
    {
        return iid == IID_IUnknown || iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* made = new (std::nothrow) Object;
        if (!made)
            return E_OUTOFMEMORY;
        // The creator's reference goes once the caller holds its own (or was refused one).
        const HRESULT hr = made->QueryInterface(iid, object);
        made->Release();
        return hr;
    }
    HRESULT LockServer(std::int32_t) override { return S_OK; }
};

// The body of a library's DllGetClassObject when the library serves the one class `clsid` with
// objects of type `Object`: its factory asked for `iid`, CLASS_E_CLASSNOTAVAILABLE for any other
// class.
template <class Object>
HRESULT getClassObject(REFCLSID served, REFCLSID clsid, REFIID iid, void** object)
{
    static ClassFactory<Object> factory;
    if (!object)
        return E_POINTER;
    if (clsid != served) {
        *object = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return factory.QueryInterface(iid, object);
}

} // namespace orvane::com
