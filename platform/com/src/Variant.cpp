/*
 * Implements length-prefixed UTF-16 strings (BSTR) and the tagged VARIANT value on the C heap,
 * with owning wrappers over both. A BSTR points at its text, with its byte count just before it,
 * so allocation, length and release must agree on one block layout. A VARIANT tagged VT_BSTR owns
 * its text: clearing frees it and copying duplicates it. The wrappers' receive() methods drop the
 * old value before lending their storage to a callee.
 */
#include "orvane/com/Variant.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace orvane::com {

namespace {

std::uint32_t* lengthSlot(BSTR text)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - sizeof(std::uint32_t));
}

std::size_t lengthOf(const OLECHAR* text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length)
{
    // The byte count must fit the 32-bit prefix; with two-byte characters the limit is 2147483643
    // of them.
    if (length > (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(OLECHAR))
        return nullptr;
    const std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
    // The length prefix sits right before the text, so the block starts 4 bytes earlier; 8 keeps
    // the text aligned the way callers expect of any allocation.
    auto* block = static_cast<char*>(std::malloc(8 + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    auto* result = reinterpret_cast<BSTR>(block + 8);
    *lengthSlot(result) = static_cast<std::uint32_t>(bytes);
    // A null source asks for a zeroed buffer of that length, which the caller may fill in
    // afterwards.
    if (text)
        std::memcpy(result, text, bytes);
    else
        std::memset(result, 0, bytes);
    result[length] = 0;
    return result;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    const std::size_t n = lengthOf(text);
    if (n > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    return SysAllocStringLen(text, static_cast<std::uint32_t>(n));
}

void SysFreeString(BSTR text)
{
    // Steps back over the same 8 bytes that the allocation put before the text; free() needs the
    // start of the block.
    if (text)
        std::free(reinterpret_cast<char*>(text) - 8);
}

std::uint32_t SysStringLen(BSTR text)
{
    return text ? *lengthSlot(text) / sizeof(OLECHAR) : 0;
}

void VariantInit(VARIANT* v)
{
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->reserved = 0;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if (destination == source)
        return S_OK;
    // Clearing first frees the old text, and leaves the destination VT_EMPTY if the allocation
    // below fails.
    VariantClear(destination);
    // A null BSTR takes the plain copy further down and stays null.
    if (source->vt == VT_BSTR && source->bstrVal) {
        BSTR copy = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy)
            return E_OUTOFMEMORY;
        destination->vt = VT_BSTR;
        destination->bstrVal = copy;
        return S_OK;
    }
    *destination = *source;
    return S_OK;
}

UniqueBstr::UniqueBstr(std::u16string_view text)
{
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    m_bstr = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    if (!m_bstr)
        throw std::bad_alloc();
}

UniqueBstr& UniqueBstr::operator=(UniqueBstr&& other) noexcept
{
    // Without this test a self-move would free the text and then store the freed pointer again.
    if (this != &other) {
        SysFreeString(m_bstr);
        m_bstr = std::exchange(other.m_bstr, nullptr);
    }
    return *this;
}

BSTR* UniqueBstr::receive()
{
    // Nulls the member, so a callee that writes nothing leaves no dangling pointer.
    SysFreeString(std::exchange(m_bstr, nullptr));
    return &m_bstr;
}

UniqueVariant UniqueVariant::fromInt(std::int32_t value)
{
    UniqueVariant v;
    v.m_value.vt = VT_I4;
    v.m_value.lVal = value;
    return v;
}

UniqueVariant UniqueVariant::fromText(std::u16string_view text)
{
    UniqueVariant v;
    // The tag follows the allocation, so a throw cannot leave VT_BSTR without a text.
    v.m_value.bstrVal = UniqueBstr(text).release();
    v.m_value.vt = VT_BSTR;
    return v;
}

VARIANT* UniqueVariant::receive()
{
    VariantClear(&m_value);
    return &m_value;
}

} // namespace orvane::com
