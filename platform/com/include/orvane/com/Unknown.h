#pragma once
#include <cstdint>
#include <utility>

#include "orvane/com/Guid.h"
#include "orvane/com/HResult.h"

namespace orvane::com {

using ULONG = std::uint32_t;

inline constexpr IID IID_IUnknown = guidLiteral("{00000000-0000-0000-C000-000000000046}");

// Interfaces are abstract classes whose virtual functions sit in COM's slot order; an object's
// lifetime is its reference count, so nobody deletes through an interface pointer (hence the
// protected, non-virtual destructor: a virtual one would add slots).
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Holds one reference.
template <class T>
class ComPtr final {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adopts a reference the caller already owns (as QueryInterface hands it out).
    static ComPtr attach(T* raw)
    {
        ComPtr p;
        p.m_ptr = raw;
        return p;
    }
    ComPtr(const ComPtr& other) : m_ptr(other.m_ptr)
    {
        if (m_ptr)
            m_ptr->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset()
    {
        if (T* p = std::exchange(m_ptr, nullptr))
            p->Release();
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // For out-parameters: drops the current reference and hands out the slot.
    void** receive()
    {
        reset();
        return reinterpret_cast<void**>(&m_ptr);
    }

    // QueryInterface for U through this pointer; empty when the object does not offer it.
    template <class U>
    ComPtr<U> as(REFIID iid) const
    {
        ComPtr<U> result;
        if (m_ptr && FAILED(m_ptr->QueryInterface(iid, result.receive())))
            result.reset();
        return result;
    }

private:
    T* m_ptr = nullptr;
};

} // namespace orvane::com
