/*
 * Carries a failure's description from the object that failed to its caller through one slot per
 * thread. failWith wraps the text in a reference-counted object and stores it; checkCall takes it
 * out again and throws it as UTF-8 in a ComError. Both ends must therefore run on the same thread,
 * with no other call in between that replaces or takes the error.
 */
#include "orvane/com/ErrorInfo.h"

#include <string>

#include "orvane/com/ComObject.h"

namespace orvane::com {

namespace {

thread_local ComPtr<IErrorInfo> t_lastError;

class ErrorInfoObject final : public ComObject<ErrorInfoObject, IErrorInfo> {
public:
    ErrorInfoObject(std::u16string_view description, const GUID& iid)
        : m_description(description), m_iid(iid)
    {
    }

    HRESULT GetGUID(GUID* iid) override
    {
        if (!iid)
            return E_POINTER;
        *iid = m_iid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override
    {
        if (!source)
            return E_POINTER;
        *source = nullptr;
        return S_OK;
    }
    HRESULT GetDescription(BSTR* description) override
    {
        if (!description)
            return E_POINTER;
        *description = SysAllocStringLen(m_description.data(),
                                         static_cast<std::uint32_t>(m_description.size()));
        // An empty description may come back as a null BSTR, which reads as empty text, so null
        // means lack of memory only when there was text to copy.
        return *description || m_description.empty() ? S_OK : E_OUTOFMEMORY;
    }

private:
    // The base calls findInterface and deletes the object on the last Release, and both members
    // are private here.
    friend ComObject;
    ~ErrorInfoObject() = default;
    void* findInterface(REFIID iid)
    {
        return iid == IID_IUnknown || iid == IID_IErrorInfo ? static_cast<IErrorInfo*>(this) : nullptr;
    }

    std::u16string m_description;
    GUID m_iid;
};

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate pair is joined into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, written below as F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form and becomes the replacement
            // character.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

HRESULT SetErrorInfo(IErrorInfo* info)
{
    // attach adopts a reference without adding one, so the slot's own is taken first. Doing so
    // before the old error is released also keeps the object alive when it is already in the slot.
    if (info)
        info->AddRef();
    t_lastError = ComPtr<IErrorInfo>::attach(info);
    return S_OK;
}

HRESULT GetErrorInfo(IErrorInfo** info)
{
    if (!info)
        return E_POINTER;
    ComPtr<IErrorInfo> taken = std::move(t_lastError);
    t_lastError = nullptr;
    *info = nullptr;
    if (!taken)
        return S_FALSE;
    // This reference is the caller's; the one that came from the slot goes when the local pointer
    // does.
    taken->AddRef();
    *info = taken.get();
    return S_OK;
}

HRESULT failWith(HRESULT code, std::u16string_view description, REFIID iid)
{
    // The new object starts with a count of one, owned by this pointer. The slot adds a second,
    // which is the one left on return.
    auto info = ComPtr<IErrorInfo>::attach(new ErrorInfoObject(description, iid));
    SetErrorInfo(info.get());
    return code;
}

HRESULT checkCall(HRESULT hr, IUnknown* object, REFIID iid)
{
    if (SUCCEEDED(hr))
        return hr;
    std::string message;
    ComPtr<ISupportErrorInfo> support;
    // The comparison is with S_OK, not SUCCEEDED, because S_FALSE is a success code too and would
    // pass for a yes.
    if (object && SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, support.receive()))
        && support && support->InterfaceSupportsErrorInfo(iid) == S_OK) {
        ComPtr<IErrorInfo> info;
        if (GetErrorInfo(reinterpret_cast<IErrorInfo**>(info.receive())) == S_OK && info) {
            UniqueBstr description;
            if (SUCCEEDED(info->GetDescription(description.receive())))
                message = toUtf8(description.view());
        }
    } else {
        // A stale description from an earlier call must not be mistaken for this one's.
        SetErrorInfo(nullptr);
    }
    if (message.empty())
        message = hresultText(hr);
    throw ComError(hr, message);
}

} // namespace orvane::com
