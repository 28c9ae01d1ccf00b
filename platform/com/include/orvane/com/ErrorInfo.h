#pragma once
#include <string_view>

#include "orvane/com/Unknown.h"
#include "orvane/com/Variant.h"

namespace orvane::com {

inline constexpr IID IID_IErrorInfo = guidLiteral("{1CF2B120-547D-101B-8E65-08002B2BD119}");
inline constexpr IID IID_ISupportErrorInfo = guidLiteral("{DF0B3D60-548F-101B-8E65-08002B2BD119}");

// The description of the last failure, set by the object that failed for the calling thread.
struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* iid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;

protected:
    ~IErrorInfo() = default;
};

// An object offers this to say that its failures through an interface come with an IErrorInfo.
struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

// The calling thread's error slot, shared by every module of the process (this library is
// loaded once). SetErrorInfo takes a reference (null clears); GetErrorInfo hands the error out
// and clears the slot, S_FALSE when there is none.
HRESULT SetErrorInfo(IErrorInfo* info);
HRESULT GetErrorInfo(IErrorInfo** info);

// For a failing method: puts a new error with this description (UTF-16) into the slot and
// returns `code`, so `return failWith(E_INVALIDARG, u"...", IID_X);` reads naturally.
HRESULT failWith(HRESULT code, std::u16string_view description, REFIID iid);

// Turns a failure of a call made through `object`'s interface `iid` into a ComError: the
// object's description when it supports error info and gave one, else the code's system text.
// Success codes pass through.
HRESULT checkCall(HRESULT hr, IUnknown* object, REFIID iid);

} // namespace orvane::com
