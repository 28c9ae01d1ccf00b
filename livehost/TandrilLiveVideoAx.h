#pragma once
#include <QWidget>

#include "orvane/com/ClassRegistry.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/OleControl.h"

// The container of the live-video control: creates the control from its class identifier,
// loads the state stored with the window before the control is first shown, embeds the control's
// window and forwards calls to its default interface. Lives on the UI thread. Every call throws
// ComError with one message text when the control reports a failure. The control is released
// when the container goes, after everything else it holds.
class TTandrilLiveVideoAx final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTandrilLiveVideoAx)

public:
    // Throws ComError when the control cannot be created.
    TTandrilLiveVideoAx(const orvane::com::ClassRegistry& registry, QWidget* parent);
    ~TTandrilLiveVideoAx() override;

    void OpenWindow(const orvane::com::VARIANT& window);
    void LoadSettings(const orvane::com::VARIANT& path);
    void SaveSettings(const orvane::com::VARIANT& path);

    // The control's two boolean properties, through its dispatch interface.
    bool Record();
    void setRecord(bool on);
    bool MotionDetector();
    void setMotionDetector(bool on);

    // The control's object itself, for whoever needs more than the calls above.
    orvane::com::IUnknown* OleObject() const { return m_oleObject.get(); }

private:
    orvane::com::ILiveVideoAx& DefaultInterface();
    bool getBoolProperty(orvane::com::DISPID id);
    void setBoolProperty(orvane::com::DISPID id, bool on);

    orvane::com::ComPtr<orvane::com::IOleObject> m_oleObject;
    orvane::com::ComPtr<orvane::com::ILiveVideoAx> m_defaultInterface;
};
