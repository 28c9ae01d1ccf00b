#pragma once
#include "orvane/com/Dispatch.h"

namespace orvane::com {

inline constexpr CLSID CLSID_LiveVideoAx = guidLiteral("{B3AFA03F-910B-42CC-BC5B-5DFDDEF78E03}");
inline constexpr IID IID_ILiveVideoAx = guidLiteral("{D1C0971F-9DD9-4335-8334-AC8E0847F646}");

// Dispatch identifiers of the control's two properties (16-bit OLE booleans).
inline constexpr DISPID DISPID_Record = 4;
inline constexpr DISPID DISPID_MotionDetector = 5;

// The live-video control's default interface: ten methods after IDispatch's seven slots, each
// taking one VARIANT by value (the caller keeps ownership) and returning an HRESULT. The host
// calls the first, ninth and tenth; what the others do is the control's business.
struct ILiveVideoAx : IDispatch {
    virtual HRESULT OpenWindow(VARIANT window) = 0;
    virtual HRESULT CloseWindow(VARIANT window) = 0;
    virtual HRESULT SetServer(VARIANT address) = 0;
    virtual HRESULT SetSource(VARIANT moniker) = 0;
    virtual HRESULT Snapshot(VARIANT path) = 0;
    virtual HRESULT ShowArchive(VARIANT time) = 0;
    virtual HRESULT ShowSetupDialog(VARIANT page) = 0;
    virtual HRESULT ResetSettings(VARIANT reserved) = 0;
    virtual HRESULT LoadSettings(VARIANT path) = 0;
    virtual HRESULT SaveSettings(VARIANT path) = 0;

protected:
    ~ILiveVideoAx() = default;
};

} // namespace orvane::com
