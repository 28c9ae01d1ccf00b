// A stand-in for the live-video control that records every call it gets, for the host's tests.
#include <QString>
#include <QWidget>

#include <map>
#include <string>

#include "CallRecorder.h"
#include "orvane/com/ClassFactory.h"
#include "orvane/com/ErrorInfo.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/OleControl.h"

using namespace orvane::com;

namespace {

// Turns an argument into log text with its type, so a test can tell the integer 16 ("VT_I4 16")
// from a string. A null BSTR has length 0 and is logged as empty text; for other types only the
// type number appears.
std::u16string describe(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I4: return u"VT_I4 " + QString::number(v.lVal).toStdU16String();
    case VT_BSTR: return u"VT_BSTR " + std::u16string(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal));
    default: return u"VT " + QString::number(v.vt).toStdU16String();
    }
}

// The ILiveVideoAx methods all go through call(), which logs before it looks for a scripted
// failure, so failed calls are in the log too. Window creation, Load and Close log directly and
// cannot be scripted to fail.
class RecordingControl final : public ComObject<RecordingControl, ILiveVideoAx, IOleObject, IPersistMemory,
                                                ISupportErrorInfo, ICallRecorder> {
public:
    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override
    {
        if (id != DISPID_Record && id != DISPID_MotionDetector)
            return DISP_E_MEMBERNOTFOUND;
        // The reference selects the flag once, so writing and reading below share one path for
        // both properties.
        bool& value = id == DISPID_Record ? m_record : m_motion;
        if (flags & DISPATCH_PROPERTYPUT) {
            // Accepts exactly one argument of type VT_BOOL. A refused write changes nothing and is
            // not logged.
            if (!params || params->cArgs != 1 || params->rgvarg[0].vt != VT_BOOL)
                return DISP_E_TYPEMISMATCH;
            value = params->rgvarg[0].boolVal != VARIANT_FALSE;
            log(u"put " + QString::number(id).toStdU16String());
            return S_OK;
        }
        if (!result)
            return E_POINTER;
        // Frees what the caller's VARIANT held, so it must have been initialised before the call.
        VariantClear(result);
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // ILiveVideoAx
    HRESULT OpenWindow(VARIANT v) override { return call(u"OpenWindow", v); }
    HRESULT CloseWindow(VARIANT v) override { return call(u"CloseWindow", v); }
    HRESULT SetServer(VARIANT v) override { return call(u"SetServer", v); }
    HRESULT SetSource(VARIANT v) override { return call(u"SetSource", v); }
    HRESULT Snapshot(VARIANT v) override { return call(u"Snapshot", v); }
    HRESULT ShowArchive(VARIANT v) override { return call(u"ShowArchive", v); }
    HRESULT ShowSetupDialog(VARIANT v) override { return call(u"ShowSetupDialog", v); }
    HRESULT ResetSettings(VARIANT v) override { return call(u"ResetSettings", v); }
    HRESULT LoadSettings(VARIANT v) override { return call(u"LoadSettings", v); }
    HRESULT SaveSettings(VARIANT v) override { return call(u"SaveSettings", v); }

    // IOleObject
    HRESULT CreateControlWindow(QWidget* parent, QWidget** window) override
    {
        log(u"CreateControlWindow");
        // The parent owns this window as well, so Close has to run while the parent still exists;
        // after that the stored pointer would be stale.
        m_window = new QWidget(parent);
        m_window->setObjectName(QStringLiteral("TestDoubleWindow"));
        *window = m_window;
        return S_OK;
    }
    HRESULT SetExtent(const SIZEL*) override { return S_OK; }
    HRESULT GetExtent(SIZEL*) override { return E_NOTIMPL; }
    HRESULT Close() override
    {
        log(u"Close");
        delete m_window;
        // Cleared so that a second Close deletes nothing.
        m_window = nullptr;
        return S_OK;
    }

    // IPersistMemory
    HRESULT GetClassID(GUID* clsid) override
    {
        *clsid = CLSID_LiveVideoAx;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(const void* memory, std::uint32_t size) override
    {
        std::u16string line = u"Load";
        const auto* bytes = static_cast<const std::uint8_t*>(memory);
        // Writes each byte as two lowercase hex digits, so 8 becomes " 08". With size 0 the line
        // is just "Load".
        for (std::uint32_t i = 0; i < size; ++i)
            line += u" " + QString::number(bytes[i], 16).rightJustified(2, u'0').toStdU16String();
        log(line);
        return S_OK;
    }
    HRESULT Save(void*, std::int32_t, std::uint32_t) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(std::uint32_t*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // Tells a caller that error info for this interface may be relied on; call() sets it under
        // the same interface id.
        return iid == IID_ILiveVideoAx ? S_OK : S_FALSE;
    }

    // ICallRecorder
    HRESULT GetLog(BSTR* text) override
    {
        *text = SysAllocStringLen(m_log.data(), static_cast<std::uint32_t>(m_log.size()));
        return S_OK;
    }
    HRESULT SetFailure(BSTR method, HRESULT code, BSTR description) override
    {
        // A second call for the same method replaces the first. A null description is stored as
        // empty, which means a bare code.
        m_failures[std::u16string(method, SysStringLen(method))] = {
            code, std::u16string(description ? description : u"", SysStringLen(description))};
        return S_OK;
    }
    HRESULT HideDefaultInterface() override
    {
        // Affects later queries only; interface pointers already handed out keep working.
        m_hideDefault = true;
        return S_OK;
    }

private:
    friend ComObject;
    ~RecordingControl() = default;

    // The bases lie at different addresses inside the object, so each id needs the cast to its own
    // base before the pointer becomes void*.
    void* findInterface(REFIID iid)
    {
        // IUnknown must give the same pointer on every query, since COM compares it to decide
        // whether two interfaces belong to one object.
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            return static_cast<IOleObject*>(this);
        // IDispatch is served through ILiveVideoAx, which derives from it, so hiding the default
        // interface hides both.
        if ((iid == IID_ILiveVideoAx || iid == IID_IDispatch) && !m_hideDefault)
            return static_cast<ILiveVideoAx*>(this);
        if (iid == IID_IPersistMemory)
            return static_cast<IPersistMemory*>(this);
        if (iid == IID_ISupportErrorInfo)
            return static_cast<ISupportErrorInfo*>(this);
        if (iid == IID_ICallRecorder)
            return static_cast<ICallRecorder*>(this);
        return nullptr;
    }

    void log(const std::u16string& line) { m_log += line + u"\n"; }

    // The method name is both the start of the log line and the key of the failure, so a script
    // must spell it exactly, as in "OpenWindow".
    HRESULT call(const std::u16string& method, const VARIANT& argument)
    {
        log(method + u" " + describe(argument));
        const auto failure = m_failures.find(method);
        if (failure == m_failures.end())
            return S_OK;
        if (failure->second.description.empty())
            return failure->second.code;
        return failWith(failure->second.code, failure->second.description, IID_ILiveVideoAx);
    }

    struct Failure {
        HRESULT code;
        std::u16string description;
    };
    std::u16string m_log;
    // Entries are not removed after use, so a scripted failure repeats on each further call.
    std::map<std::u16string, Failure> m_failures;
    QWidget* m_window = nullptr;
    bool m_hideDefault = false;
    bool m_record = false;
    bool m_motion = false;
};

} // namespace

// C linkage and default visibility keep the plain name in the library's export table, where a
// loader can look it up.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,
                                                                            REFIID iid,
                                                                            void** object)
{
    return getClassObject<RecordingControl>(CLSID_LiveVideoAx, clsid, iid, object);
}
