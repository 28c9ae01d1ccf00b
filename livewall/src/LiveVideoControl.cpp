/*
 * Serves the control's commands, its container's window calls and its saved size from one COM
 * object. Late-bound calls go through GetIDsOfNames and Invoke, which turn a name into an id and
 * the id into a call of the same methods a caller can use directly; those check their argument and
 * hand the work to the VideoGrid. The grid is made on first need by grid(), can be given a parent
 * by CreateControlWindow, and is stopped and deleted by Close. m_extent outlives it: it sizes a
 * grid without a parent and is what Load and Save carry.
 */
#include "LiveVideoControl.h"

#include <QFileInfo>

#include <cstring>
#include <exception>

#include "ControlSettings.h"
#include "Snapshot.h"
#include "VideoGrid.h"

using namespace orvane::com;

namespace livevideo {

namespace {

// Dispatch identifiers of the ten methods; the two properties keep their fixed 4 and 5.
constexpr DISPID kFirstMethodId = 101;
// A method's id is its index here plus kFirstMethodId, and kMethods in Invoke uses the same index,
// so both tables must keep one order: Snapshot, at index 4, is 105.
constexpr const char16_t* kMethodNames[] = {u"OpenWindow",  u"CloseWindow",     u"SetServer",
                                            u"SetSource",   u"Snapshot",        u"ShowArchive",
                                            u"ShowSetupDialog", u"ResetSettings", u"LoadSettings",
                                            u"SaveSettings"};
constexpr std::uint32_t kPersistedFormat = 2048;
constexpr std::int32_t kMaxExtent = 1000000; // HIMETRIC: ten metres is plenty

// Takes the length from the BSTR itself, so embedded nulls stay in the text; a null BSTR reads as
// empty. Callers must check for VT_BSTR first, since bstrVal shares its storage with the other
// value types.
QString textOf(const VARIANT& v)
{
    return QString::fromUtf16(v.bstrVal ? v.bstrVal : u"", static_cast<qsizetype>(SysStringLen(v.bstrVal)));
}

// Leaves *value alone when it returns false. Text and VT_EMPTY are refused, not converted.
bool integerOf(const VARIANT& v, int* value)
{
    if (v.vt == VT_I4)
        *value = v.lVal;
    else if (v.vt == VT_I2)
        *value = v.iVal;
    else
        return false;
    return true;
}

std::uint32_t readLittleEndian(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16)
           | (std::uint32_t{bytes[3]} << 24);
}

void writeLittleEndian(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The default extent of 16325 by 13044 gives 617 by 493 pixels. SetExtent's upper limit keeps cx *
// 96 within 96,000,000, which fits 32 bits.
QSize pixelsOf(const SIZEL& extent)
{
    // 2540 HIMETRIC to the inch, 96 pixels to the inch, rounded.
    return QSize((extent.cx * 96 + 1270) / 2540, (extent.cy * 96 + 1270) / 2540);
}

} // namespace

LiveVideoControl::LiveVideoControl() = default;

LiveVideoControl::~LiveVideoControl()
{
    Close();
}

// Each interface is a separate base class, so the cast must pick the right one before the pointer
// becomes void*. IUnknown is answered through ILiveVideoAx every time because COM tells objects
// apart by comparing IUnknown pointers.
void* LiveVideoControl::findInterface(REFIID iid)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ILiveVideoAx)
        return static_cast<ILiveVideoAx*>(this);
    if (iid == IID_IOleObject)
        return static_cast<IOleObject*>(this);
    if (iid == IID_IPersistMemory)
        return static_cast<IPersistMemory*>(this);
    if (iid == IID_ISupportErrorInfo)
        return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
}

// The description is filed under IID_ILiveVideoAx, the one interface for which
// InterfaceSupportsErrorInfo answers S_OK; the two must stay in step.
HRESULT LiveVideoControl::fail(HRESULT code, const QString& description)
{
    return failWith(code, description.toStdU16String(), IID_ILiveVideoAx);
}

// m_grid is a QPointer and turns null by itself when a parent widget deletes the window; the next
// call then makes a new one, without a parent, from m_extent.
VideoGrid& LiveVideoControl::grid()
{
    if (!m_grid) {
        m_grid = new VideoGrid;
        m_grid->resize(pixelsOf(m_extent));
    }
    return *m_grid;
}

// IDispatch ---------------------------------------------------------------------------------

HRESULT LiveVideoControl::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT LiveVideoControl::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT LiveVideoControl::GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const QString name = QString::fromUtf16(names[0] ? names[0] : u"");
    if (name.compare(u"Record", Qt::CaseInsensitive) == 0)
        ids[0] = DISPID_Record;
    else if (name.compare(u"MotionDetector", Qt::CaseInsensitive) == 0)
        ids[0] = DISPID_MotionDetector;
    for (DISPID m = 0; m < 10; ++m) {
        if (name.compare(QString::fromUtf16(kMethodNames[m]), Qt::CaseInsensitive) == 0)
            ids[0] = kFirstMethodId + m;
    }
    // Names after the first would be parameter names, and none are known here: ids[0] can hold a
    // valid id although the call reports DISP_E_UNKNOWNNAME.
    if (ids[0] == DISPID_UNKNOWN || count > 1)
        result = DISP_E_UNKNOWNNAME;
    return result;
}

HRESULT LiveVideoControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO*, UINT* argumentError)
{
    const UINT argc = params ? params->cArgs : 0;
    if (id == DISPID_Record || id == DISPID_MotionDetector) {
        if (flags & DISPATCH_PROPERTYPUT) {
            if (argc != 1)
                return DISP_E_BADPARAMCOUNT;
            const VARIANT& v = params->rgvarg[0];
            int number = 0;
            // A put takes a VARIANT boolean or an integer, where any number but 0 means on. For
            // other types argumentError gets 0, the index of the single argument.
            if (v.vt != VT_BOOL && !integerOf(v, &number)) {
                if (argumentError)
                    *argumentError = 0;
                return DISP_E_TYPEMISMATCH;
            }
            const bool on = v.vt == VT_BOOL ? v.boolVal != VARIANT_FALSE : number != 0;
            if (id == DISPID_Record)
                grid().setRecord(on);
            else
                grid().setMotionDetector(on);
            return S_OK;
        }
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (!result)
            return E_POINTER;
        // Record reads true while any window records, whichever way it was turned on.
        const bool value = id == DISPID_Record ? grid().recording() : grid().settings().MotionDetector;
        // Releases what the caller's VARIANT held before it is overwritten, so it must arrive
        // initialised.
        VariantClear(result);
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    if (id < kFirstMethodId || id >= kFirstMethodId + 10 || !(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    if (argc > 1)
        return DISP_E_BADPARAMCOUNT;
    VARIANT argument;
    VariantInit(&argument);
    // A plain copy: a BSTR in it still belongs to the caller and is not freed here. Without an
    // argument it stays VT_EMPTY, which the methods that need a number or a text refuse with
    // DISP_E_TYPEMISMATCH.
    if (argc == 1)
        argument = params->rgvarg[0];
    if (result)
        VariantClear(result);
    using Method = HRESULT (LiveVideoControl::*)(VARIANT);
    static constexpr Method kMethods[] = {
        &LiveVideoControl::OpenWindow,  &LiveVideoControl::CloseWindow,     &LiveVideoControl::SetServer,
        &LiveVideoControl::SetSource,   &LiveVideoControl::Snapshot,        &LiveVideoControl::ShowArchive,
        &LiveVideoControl::ShowSetupDialog, &LiveVideoControl::ResetSettings, &LiveVideoControl::LoadSettings,
        &LiveVideoControl::SaveSettings};
    return (this->*kMethods[id - kFirstMethodId])(argument);
}

// ILiveVideoAx ------------------------------------------------------------------------------

HRESULT LiveVideoControl::OpenWindow(VARIANT window)
{
    int number = 0;
    if (!integerOf(window, &number))
        return fail(DISP_E_TYPEMISMATCH, QStringLiteral("OpenWindow expects a window number (VT_I4)"));
    if (number < 1 || number > kWindowCount)
        return fail(E_INVALIDARG,
                    QStringLiteral("There is no video window %1: windows are numbered 1 to 16").arg(number));
    grid().openWindow(number);
    return S_OK;
}

HRESULT LiveVideoControl::CloseWindow(VARIANT window)
{
    int number = 0;
    if (!integerOf(window, &number))
        return fail(DISP_E_TYPEMISMATCH, QStringLiteral("CloseWindow expects a window number (VT_I4)"));
    if (number < 0 || number > kWindowCount)
        return fail(E_INVALIDARG,
                    QStringLiteral("There is no video window %1: windows are numbered 1 to 16").arg(number));
    // 0 means every window here, which is why the range check above starts at 0 while OpenWindow's
    // starts at 1.
    if (number == 0)
        grid().closeAllWindows();
    else
        grid().closeWindow(number);
    return S_OK;
}

HRESULT LiveVideoControl::SetServer(VARIANT address)
{
    if (address.vt != VT_BSTR)
        return fail(DISP_E_TYPEMISMATCH, QStringLiteral("SetServer expects \"host:port\" (VT_BSTR)"));
    // Text that does not parse leaves the grid's server as it was; the error quotes at most its
    // first 80 characters.
    const auto server = parseServerAddress(textOf(address));
    if (!server)
        return fail(E_INVALIDARG, QStringLiteral("'%1' is not a server address").arg(textOf(address).left(80)));
    grid().setServer(server->first, server->second);
    return S_OK;
}

HRESULT LiveVideoControl::SetSource(VARIANT moniker)
{
    if (moniker.vt != VT_BSTR)
        return fail(DISP_E_TYPEMISMATCH, QStringLiteral("SetSource expects a moniker (VT_BSTR)"));
    const QString text = textOf(moniker);
    if (text.size() > 1024)
        return fail(E_INVALIDARG, QStringLiteral("The moniker is too long"));
    grid().setSourceOfSelected(text);
    return S_OK;
}

HRESULT LiveVideoControl::Snapshot(VARIANT path)
{
    if (path.vt != VT_BSTR)
        return fail(DISP_E_TYPEMISMATCH, QStringLiteral("Snapshot expects a file path (VT_BSTR)"));
    const QString file = textOf(path);
    // A relative path would depend on the current directory of the host process, so it is refused.
    if (file.isEmpty() || !QFileInfo(file).isAbsolute())
        return fail(E_INVALIDARG, QStringLiteral("Snapshot needs an absolute file path"));
    // The frame is fetched before the file is written, each in its own try block: failing to get a
    // picture reports E_FAIL, failing to store it STG_E_WRITEFAULT.
    std::string frame;
    try {
        frame = grid().snapshotBytes(grid().settings().SelectedWindow);
    } catch (const std::exception& e) {
        return fail(E_FAIL, QString::fromUtf8(e.what()));
    }
    try {
        writeSnapshot(frame, file);
    } catch (const std::exception& e) {
        return fail(STG_E_WRITEFAULT, QString::fromUtf8(e.what()));
    }
    return S_OK;
}

HRESULT LiveVideoControl::ShowArchive(VARIANT)
{
    return fail(E_NOTIMPL, QStringLiteral("This control shows live video only"));
}

HRESULT LiveVideoControl::ShowSetupDialog(VARIANT)
{
    return fail(E_NOTIMPL, QStringLiteral("This control has no setup dialog; use its settings file"));
}

HRESULT LiveVideoControl::ResetSettings(VARIANT)
{
    // Other programs' lines in the settings file are not ours to reset.
    ControlSettings fresh;
    fresh.Extra = grid().settings().Extra;
    grid().applySettings(fresh);
    return S_OK;
}

HRESULT LiveVideoControl::LoadSettings(VARIANT path)
{
    if (path.vt != VT_BSTR)
        return fail(DISP_E_TYPEMISMATCH, QStringLiteral("LoadSettings expects a file path (VT_BSTR)"));
    try {
        // The file is read completely before anything is applied, so one that readSettingsFile
        // throws on changes no setting.
        grid().applySettings(readSettingsFile(textOf(path)));
    } catch (const std::exception& e) {
        // The code is picked after the failure: a path that exists gives a read fault, any other
        // gives file not found.
        return fail(QFileInfo::exists(textOf(path)) ? STG_E_READFAULT : STG_E_FILENOTFOUND,
                    QString::fromStdString(e.what()));
    }
    return S_OK;
}

HRESULT LiveVideoControl::SaveSettings(VARIANT path)
{
    if (path.vt != VT_BSTR)
        return fail(DISP_E_TYPEMISMATCH, QStringLiteral("SaveSettings expects a file path (VT_BSTR)"));
    try {
        writeSettingsFile(grid().settings(), textOf(path));
    } catch (const std::exception& e) {
        return fail(STG_E_WRITEFAULT, QString::fromStdString(e.what()));
    }
    return S_OK;
}

// IOleObject --------------------------------------------------------------------------------

HRESULT LiveVideoControl::CreateControlWindow(QWidget* parent, QWidget** window)
{
    if (!window)
        return E_POINTER;
    VideoGrid& g = grid();
    // Qt hides a widget when its parent changes, so show() must come after setParent(). The caller
    // gets a plain pointer, and Close still deletes the window.
    g.setParent(parent);
    g.show();
    *window = &g;
    return S_OK;
}

HRESULT LiveVideoControl::SetExtent(const SIZEL* extent)
{
    if (!extent)
        return E_POINTER;
    if (extent->cx <= 0 || extent->cy <= 0 || extent->cx > kMaxExtent || extent->cy > kMaxExtent)
        return E_INVALIDARG;
    m_extent = *extent;
    // Once the window has a parent, its geometry is left to the container and only the stored
    // extent changes.
    if (m_grid && !m_grid->parentWidget())
        m_grid->resize(pixelsOf(m_extent));
    return S_OK;
}

HRESULT LiveVideoControl::GetExtent(SIZEL* extent)
{
    if (!extent)
        return E_POINTER;
    *extent = m_extent;
    return S_OK;
}

HRESULT LiveVideoControl::Close()
{
    // Deleting the widget clears m_grid, so a second Close, or the destructor after a Close, finds
    // nothing to do.
    if (m_grid) {
        m_grid->stopAll();
        delete m_grid.data();
    }
    return S_OK;
}

// IPersistMemory ----------------------------------------------------------------------------

HRESULT LiveVideoControl::GetClassID(GUID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_LiveVideoAx;
    return S_OK;
}

HRESULT LiveVideoControl::IsDirty()
{
    return S_FALSE;
}

HRESULT LiveVideoControl::Load(const void* memory, std::uint32_t size)
{
    if (!memory)
        return E_POINTER;
    // The block is exactly 12 bytes, little-endian: the format at offset 0, the width at 4, the
    // height at 8.
    if (size != 12)
        return E_INVALIDARG;
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    if (readLittleEndian(bytes) != kPersistedFormat)
        return E_INVALIDARG;
    const SIZEL extent{static_cast<std::int32_t>(readLittleEndian(bytes + 4)),
                       static_cast<std::int32_t>(readLittleEndian(bytes + 8))};
    // Going through SetExtent applies its limits to stored sizes too; a refused size leaves
    // m_extent unchanged.
    return SetExtent(&extent);
}

HRESULT LiveVideoControl::Save(void* memory, std::int32_t, std::uint32_t size)
{
    if (!memory)
        return E_POINTER;
    if (size < 12)
        return E_INVALIDARG;
    auto* bytes = static_cast<std::uint8_t*>(memory);
    writeLittleEndian(bytes, kPersistedFormat);
    writeLittleEndian(bytes + 4, static_cast<std::uint32_t>(m_extent.cx));
    writeLittleEndian(bytes + 8, static_cast<std::uint32_t>(m_extent.cy));
    return S_OK;
}

HRESULT LiveVideoControl::GetSizeMax(std::uint32_t* size)
{
    if (!size)
        return E_POINTER;
    *size = 12;
    return S_OK;
}

HRESULT LiveVideoControl::InitNew()
{
    // Must match m_extent's initialiser in the header, so that objects start at the same size with
    // or without InitNew.
    m_extent = SIZEL{16325, 13044};
    return S_OK;
}

HRESULT LiveVideoControl::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_ILiveVideoAx ? S_OK : S_FALSE;
}

} // namespace livevideo
