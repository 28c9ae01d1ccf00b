#pragma once
#include "orvane/com/Variant.h"
#include "orvane/com/Unknown.h"

// Offered by the test double of the live-video control: what was called, in order, and failures
// to script.
inline constexpr orvane::com::IID IID_ICallRecorder =
    orvane::com::guidLiteral("{6E1F0C2A-53B4-4C77-9D2E-8A41F5B3C910}");

struct ICallRecorder : orvane::com::IUnknown {
    // One line per call, e.g. "OpenWindow VT_I4 16", "SaveSettings VT_BSTR /x/settings.ini".
    virtual orvane::com::HRESULT GetLog(orvane::com::BSTR* log) = 0;
    // The next calls of `method` return `code`; with a description, it comes as error info.
    virtual orvane::com::HRESULT SetFailure(orvane::com::BSTR method, orvane::com::HRESULT code,
                                            orvane::com::BSTR description) = 0;
    // From now on QueryInterface refuses the control's default interface.
    virtual orvane::com::HRESULT HideDefaultInterface() = 0;

protected:
    ~ICallRecorder() = default;
};
