#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include "orvane/com/HResult.h"

namespace orvane::com {

// A BSTR points at UTF-16 text preceded by its length in bytes and followed by a terminating
// zero. Whoever allocates one with SysAllocString* frees it with SysFreeString; a null BSTR reads
// as the empty text.
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length);
void SysFreeString(BSTR text);
std::uint32_t SysStringLen(BSTR text);

using VARTYPE = std::uint16_t;
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
};

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// The tagged value of automation calls. Passed by value, the caller keeps ownership of what it
// holds (the callee copies a BSTR it wants to keep).
struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    std::uint16_t wReserved1 = 0;
    std::uint16_t wReserved2 = 0;
    std::uint16_t wReserved3 = 0;
    union {
        std::int32_t lVal;
        std::int16_t iVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        std::int64_t reserved;
    };
};

void VariantInit(VARIANT* v);
// Frees what the variant owns and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// Deep copy (a BSTR is duplicated); destination is cleared first.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

// Owns one BSTR.
class UniqueBstr final {
public:
    UniqueBstr() = default;
    explicit UniqueBstr(std::u16string_view text);
    ~UniqueBstr() { SysFreeString(m_bstr); }
    UniqueBstr(UniqueBstr&& other) noexcept : m_bstr(std::exchange(other.m_bstr, nullptr)) {}
    UniqueBstr& operator=(UniqueBstr&& other) noexcept;
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;

    BSTR get() const { return m_bstr; }
    // For out-parameters: frees the current text and hands out the slot.
    BSTR* receive();
    BSTR release() { return std::exchange(m_bstr, nullptr); }
    std::u16string_view view() const { return {m_bstr ? m_bstr : u"", SysStringLen(m_bstr)}; }

private:
    BSTR m_bstr = nullptr;
};

// Owns one VARIANT and clears it when it goes.
class UniqueVariant final {
public:
    UniqueVariant() { VariantInit(&m_value); }
    ~UniqueVariant() { VariantClear(&m_value); }
    UniqueVariant(UniqueVariant&& other) noexcept : m_value(other.m_value) { VariantInit(&other.m_value); }
    UniqueVariant& operator=(UniqueVariant&&) = delete;
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;

    static UniqueVariant fromInt(std::int32_t value);
    static UniqueVariant fromText(std::u16string_view text);

    const VARIANT& get() const { return m_value; }
    VARIANT* receive();

private:
    VARIANT m_value;
};

} // namespace orvane::com
