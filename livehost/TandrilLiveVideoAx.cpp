/*
 * Hosts the control through three interfaces: IOleObject for its window and shutdown,
 * IPersistMemory for the stored state, and ILiveVideoAx for calls and properties. The constructor
 * creates the object, loads the state and then embeds the window, and the destructor undoes this
 * with the object reference released last. The public calls go through DefaultInterface(), and
 * checkCall receives each result with the interface it came from.
 */
#include "TandrilLiveVideoAx.h"

#include <QVBoxLayout>

#include <array>
#include <cstdint>

#include "orvane/com/ErrorInfo.h"

using namespace orvane::com;

namespace {

// Stored with the window: a format word (2048), then the control's extent in HIMETRIC, 617 x 493
// pixels at 96 dots per inch; each a 32-bit little-endian integer.
constexpr std::array<std::uint8_t, 12> kPersistedState = {
    0x00, 0x08, 0x00, 0x00, 0xC5, 0x3F, 0x00, 0x00, 0xF4, 0x32, 0x00, 0x00};

} // namespace

TTandrilLiveVideoAx::TTandrilLiveVideoAx(const ClassRegistry& registry, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TandrilLiveVideoAx1"));
    setAccessibleName(QStringLiteral("Live Video"));

    auto object = registry.createInstance(CLSID_LiveVideoAx, IID_IOleObject);
    m_oleObject = object.as<IOleObject>(IID_IOleObject);
    if (!m_oleObject)
        throw ComError(E_NOINTERFACE);

    // Loading is optional: a control without IPersistMemory is embedded without the stored state,
    // but a failed Load ends construction.
    if (auto persist = m_oleObject.as<IPersistMemory>(IID_IPersistMemory))
        checkCall(persist->Load(kPersistedState.data(), kPersistedState.size()), persist.get(),
                  IID_IPersistMemory);

    QWidget* window = nullptr;
    checkCall(m_oleObject->CreateControlWindow(this, &window), m_oleObject.get(), IID_IOleObject);
    // A control that succeeds without giving a window is accepted, and the container then stays
    // empty.
    if (window) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window);
    }
}

TTandrilLiveVideoAx::~TTandrilLiveVideoAx()
{
    // The cached interface goes before Close, while m_oleObject still holds a reference to the
    // object.
    m_defaultInterface.reset();
    if (m_oleObject)
        m_oleObject->Close();
    // Whatever the control left of its window goes while its code is surely still there.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    m_oleObject.reset();
}

ILiveVideoAx& TTandrilLiveVideoAx::DefaultInterface()
{
    // Queried on first use and then cached. A failed query leaves the pointer empty, so it throws
    // at that call, not at construction, and the next call asks again.
    if (!m_defaultInterface) {
        m_defaultInterface = m_oleObject.as<ILiveVideoAx>(IID_ILiveVideoAx);
        if (!m_defaultInterface)
            throw ComError(E_NOINTERFACE, "Interface not supported");
    }
    return *m_defaultInterface.get();
}

void TTandrilLiveVideoAx::OpenWindow(const VARIANT& window)
{
    ILiveVideoAx& control = DefaultInterface();
    checkCall(control.OpenWindow(window), &control, IID_ILiveVideoAx);
}

void TTandrilLiveVideoAx::LoadSettings(const VARIANT& path)
{
    ILiveVideoAx& control = DefaultInterface();
    checkCall(control.LoadSettings(path), &control, IID_ILiveVideoAx);
}

void TTandrilLiveVideoAx::SaveSettings(const VARIANT& path)
{
    ILiveVideoAx& control = DefaultInterface();
    checkCall(control.SaveSettings(path), &control, IID_ILiveVideoAx);
}

bool TTandrilLiveVideoAx::getBoolProperty(DISPID id)
{
    ILiveVideoAx& control = DefaultInterface();
    DISPPARAMS none;
    UniqueVariant result;
    checkCall(control.Invoke(id, IID_IUnknown, 0, DISPATCH_PROPERTYGET, &none, result.receive(),
                             nullptr, nullptr),
              &control, IID_ILiveVideoAx);
    // Nothing is converted: an integer 1, for example, is refused as a type mismatch.
    if (result.get().vt != VT_BOOL)
        throw ComError(DISP_E_TYPEMISMATCH);
    // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE, and a nonzero value counts
    // as true.
    return result.get().boolVal != VARIANT_FALSE;
}

void TTandrilLiveVideoAx::setBoolProperty(DISPID id, bool on)
{
    ILiveVideoAx& control = DefaultInterface();
    checkCall(putBoolProperty(control, id, on), &control, IID_ILiveVideoAx);
}

bool TTandrilLiveVideoAx::Record() { return getBoolProperty(DISPID_Record); }
void TTandrilLiveVideoAx::setRecord(bool on) { setBoolProperty(DISPID_Record, on); }
bool TTandrilLiveVideoAx::MotionDetector() { return getBoolProperty(DISPID_MotionDetector); }
void TTandrilLiveVideoAx::setMotionDetector(bool on) { setBoolProperty(DISPID_MotionDetector, on); }
