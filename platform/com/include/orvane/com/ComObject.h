#pragma once
#include <atomic>

#include "orvane/com/Unknown.h"

namespace orvane::com {

namespace detail {

// What every QueryInterface answers once the object has looked the identifier up: the interface
// (the caller then adds its reference), or why there is none.
inline HRESULT answerQuery(void* found, void** object)
{
    if (!object)
        return E_POINTER;
    *object = found;
    return found ? S_OK : E_NOINTERFACE;
}

} // namespace detail

// IUnknown for an object made with `new` that implements `Interfaces` (its bases, in this order,
// which is also the order of the object's interface pointers). `Derived` names its interfaces in
//     void* findInterface(REFIID iid)  // `this` as the interface for iid, or nullptr
// and may keep that and its destructor private by declaring `friend ComObject;`. The count
// starts at one, the creator's reference; the last Release deletes the object. AddRef and
// Release may come from any thread.
template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) final
    {
        const HRESULT hr = detail::answerQuery(object ? static_cast<Derived*>(this)->findInterface(iid) : nullptr, object);
        if (hr == S_OK)
            AddRef();
        return hr;
    }
    ULONG AddRef() final { return ++m_references; }
    ULONG Release() final
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }

protected:
    ComObject() = default;
    ~ComObject() = default;

private:
    std::atomic<ULONG> m_references{1};
};

// IUnknown for an object that outlives every reference handed out (a library's static class
// factory, an object on a test's stack). `Derived` provides findInterface as for ComObject.
template <class Derived, class... Interfaces>
class StaticComObject : public Interfaces... {
public:
    HRESULT QueryInterface(REFIID iid, void** object) final
    {
        return detail::answerQuery(object ? static_cast<Derived*>(this)->findInterface(iid) : nullptr, object);
    }
    // Counts that never reach zero: nothing frees this object through an interface.
    ULONG AddRef() final { return 2; }
    ULONG Release() final { return 1; }

protected:
    ~StaticComObject() = default;
};

} // namespace orvane::com
