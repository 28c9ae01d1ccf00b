#pragma once
#include <QPointer>

#include "orvane/com/ComObject.h"
#include "orvane/com/ErrorInfo.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/OleControl.h"

namespace livevideo {

class VideoGrid;

// The live-video control's object: its default interface, the OLE calls of its container, its
// persisted extent and error descriptions. Lives on the UI thread of the process that made it;
// its window (a VideoGrid) belongs to it until Close() or the last Release.
class LiveVideoControl final
    : public orvane::com::ComObject<LiveVideoControl, orvane::com::ILiveVideoAx, orvane::com::IOleObject,
                                    orvane::com::IPersistMemory, orvane::com::ISupportErrorInfo> {
public:
    LiveVideoControl();

    // IDispatch
    orvane::com::HRESULT GetTypeInfoCount(orvane::com::UINT* count) override;
    orvane::com::HRESULT GetTypeInfo(orvane::com::UINT, orvane::com::LCID, orvane::com::ITypeInfo**) override;
    orvane::com::HRESULT GetIDsOfNames(orvane::com::REFIID, orvane::com::OLECHAR** names, orvane::com::UINT count,
                                       orvane::com::LCID, orvane::com::DISPID* ids) override;
    orvane::com::HRESULT Invoke(orvane::com::DISPID id, orvane::com::REFIID, orvane::com::LCID,
                                orvane::com::WORD flags, orvane::com::DISPPARAMS* params,
                                orvane::com::VARIANT* result, orvane::com::EXCEPINFO*,
                                orvane::com::UINT* argumentError) override;

    // ILiveVideoAx
    orvane::com::HRESULT OpenWindow(orvane::com::VARIANT window) override;
    orvane::com::HRESULT CloseWindow(orvane::com::VARIANT window) override;
    orvane::com::HRESULT SetServer(orvane::com::VARIANT address) override;
    orvane::com::HRESULT SetSource(orvane::com::VARIANT moniker) override;
    orvane::com::HRESULT Snapshot(orvane::com::VARIANT path) override;
    orvane::com::HRESULT ShowArchive(orvane::com::VARIANT time) override;
    orvane::com::HRESULT ShowSetupDialog(orvane::com::VARIANT page) override;
    orvane::com::HRESULT ResetSettings(orvane::com::VARIANT reserved) override;
    orvane::com::HRESULT LoadSettings(orvane::com::VARIANT path) override;
    orvane::com::HRESULT SaveSettings(orvane::com::VARIANT path) override;

    // IOleObject
    orvane::com::HRESULT CreateControlWindow(QWidget* parent, QWidget** window) override;
    orvane::com::HRESULT SetExtent(const orvane::com::SIZEL* extent) override;
    orvane::com::HRESULT GetExtent(orvane::com::SIZEL* extent) override;
    orvane::com::HRESULT Close() override;

    // IPersistMemory
    orvane::com::HRESULT GetClassID(orvane::com::GUID* clsid) override;
    orvane::com::HRESULT IsDirty() override;
    orvane::com::HRESULT Load(const void* memory, std::uint32_t size) override;
    orvane::com::HRESULT Save(void* memory, std::int32_t clearDirty, std::uint32_t size) override;
    orvane::com::HRESULT GetSizeMax(std::uint32_t* size) override;
    orvane::com::HRESULT InitNew() override;

    // ISupportErrorInfo
    orvane::com::HRESULT InterfaceSupportsErrorInfo(orvane::com::REFIID iid) override;

private:
    friend ComObject;
    ~LiveVideoControl();
    void* findInterface(orvane::com::REFIID iid);

    orvane::com::HRESULT fail(orvane::com::HRESULT code, const QString& description);
    // The window, made on first need (calls may come before the container asks for it).
    VideoGrid& grid();

    QPointer<VideoGrid> m_grid;
    orvane::com::SIZEL m_extent{16325, 13044};
};

} // namespace livevideo
