#pragma once
// The control as its tests meet it: one instance from the controls folder beside the test
// program, made through the class registry as a host makes it, with its window in a parent widget
// of the test's.
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

#include "orvane/com/ClassRegistry.h"
#include "orvane/com/ErrorInfo.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/OleControl.h"

namespace livevideo::testing {

class Control final {
public:
    // `server`: where windows the test opens go first; by default a port where nothing listens,
    // whatever runs on the default port of this machine.
    explicit Control(const std::u16string& server = u"127.0.0.1:1") : m_parent(std::make_unique<QWidget>())
    {
        using namespace orvane::com;
        auto object = ClassRegistry(ClassRegistry::programControlsDir()).createInstance(CLSID_LiveVideoAx, IID_IUnknown);
        m_ole = object.as<IOleObject>(IID_IOleObject);
        m_video = object.as<ILiveVideoAx>(IID_ILiveVideoAx);
        m_persist = object.as<IPersistMemory>(IID_IPersistMemory);
        m_video->SetServer(UniqueVariant::fromText(server).get());
    }
    ~Control()
    {
        m_video.reset();
        m_persist.reset();
        m_ole->Close();
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget* window()
    {
        if (!m_window)
            m_ole->CreateControlWindow(m_parent.get(), &m_window);
        return m_window;
    }
    QWidget* parent() { return m_parent.get(); }
    orvane::com::ILiveVideoAx* operator->() { return m_video.get(); }
    orvane::com::IPersistMemory* persist() { return m_persist.get(); }
    orvane::com::IOleObject* ole() { return m_ole.get(); }
    // The result of a call as the host would see it: "" for success, else the error message.
    std::string check(orvane::com::HRESULT hr)
    {
        try {
            orvane::com::checkCall(hr, m_video.get(), orvane::com::IID_ILiveVideoAx);
        } catch (const orvane::com::ComError& e) {
            return e.what();
        }
        return "";
    }

private:
    std::unique_ptr<QWidget> m_parent;
    orvane::com::ComPtr<orvane::com::IOleObject> m_ole;
    orvane::com::ComPtr<orvane::com::ILiveVideoAx> m_video;
    orvane::com::ComPtr<orvane::com::IPersistMemory> m_persist;
    QWidget* m_window = nullptr;
};

inline orvane::com::UniqueVariant number(int n)
{
    return orvane::com::UniqueVariant::fromInt(n);
}

inline orvane::com::UniqueVariant text(const QString& s)
{
    return orvane::com::UniqueVariant::fromText(s.toStdU16String());
}

} // namespace livevideo::testing
