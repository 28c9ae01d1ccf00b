#pragma once
#include <cstdint>

#include "orvane/com/Unknown.h"

class QWidget;

namespace orvane::com {

inline constexpr IID IID_IOleObject = guidLiteral("{00000112-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersistMemory = guidLiteral("{BD1AE5E0-A6AE-11CE-BD37-504200C10000}");

struct SIZEL {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

// The few OLE object calls a widget container needs. The control's window is a QWidget that the
// control creates as a child of the container's widget and owns; Close() stops everything the
// control runs and destroys that window, and must come before the last Release.
struct IOleObject : IUnknown {
    virtual HRESULT CreateControlWindow(QWidget* parent, QWidget** window) = 0;
    // Extents in HIMETRIC (0.01 mm).
    virtual HRESULT SetExtent(const SIZEL* extent) = 0;
    virtual HRESULT GetExtent(SIZEL* extent) = 0;
    virtual HRESULT Close() = 0;

protected:
    ~IOleObject() = default;
};

// State stored with the container, loaded into the control before its window is first shown.
struct IPersistMemory : IUnknown {
    virtual HRESULT GetClassID(GUID* clsid) = 0;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(const void* memory, std::uint32_t size) = 0;
    virtual HRESULT Save(void* memory, std::int32_t clearDirty, std::uint32_t size) = 0;
    virtual HRESULT GetSizeMax(std::uint32_t* size) = 0;
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistMemory() = default;
};

} // namespace orvane::com
