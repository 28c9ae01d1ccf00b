#pragma once
#include <cstdint>

#include "orvane/com/Unknown.h"
#include "orvane/com/Variant.h"

namespace orvane::com {

inline constexpr IID IID_IDispatch = guidLiteral("{00020400-0000-0000-C000-000000000046}");

using DISPID = std::int32_t;
using LCID = std::uint32_t;
using UINT = std::uint32_t;
using WORD = std::uint16_t;

inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_UNKNOWN = -1;

struct DISPPARAMS {
    VARIANT* rgvarg = nullptr; // arguments, last one first
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

struct EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    std::uint32_t dwHelpContext = 0;
    void* pvReserved = nullptr;
    void* pfnDeferredFillIn = nullptr;
    HRESULT scode = S_OK;
};

// Type information is never handed out by our objects; the type stays opaque.
struct ITypeInfo;

// Late-bound access, slots four to seven after IUnknown's three.
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID reserved, OLECHAR** names, UINT count, LCID locale,
                                  DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

// Sets a boolean property through late binding, as a host's script does: one VT_BOOL argument
// named DISPID_PROPERTYPUT. Returns what Invoke returned.
inline HRESULT putBoolProperty(IDispatch& target, DISPID id, bool on)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return target.Invoke(id, IID_IUnknown, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

} // namespace orvane::com
