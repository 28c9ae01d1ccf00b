// Measurements for bench/live_wall/run:
//   live_wall_bench wall SETTINGS SECONDS [maximised|motion]
//       The live-video control made through the class registry as LiveHost makes it (its window
//       617 x 493), its cells given by the settings file SETTINGS; offscreen. Measures the UI
//       thread's worst stall for SECONDS, then frames and CPU time for SECONDS more, and prints
//       "fps=<frames shown a second> latency_ms=<UI thread's worst stall> cpu_per_frame=<s>
//       ui_cpu_per_frame=<the UI thread's part of it> control=WxH cell=WxH recording=<windows
//       writing a file> motion=<MotionDetector as read back, 0 or 1>". With "motion" it turns the
//       MotionDetector property on, as a host's script does, once the settings are loaded. A
//       settings file with Record=1 has every cell record; the measurement then begins once every
//       playing cell writes. With "maximised" it first double-clicks the centre of cell 1 and
//       measures the maximised cell; a control without a maximised cell prints
//       "maximised=unavailable" instead and exits with 0.
//   live_wall_bench floor URL THREADS SECONDS W H [PERIOD_MS]
//       The same work without the control: THREADS threads, each fetching URL over its own
//       keep-alive connection and decoding it to fit within W x H into reused buffers, each
//       beginning a frame at most once every PERIOD_MS (default: back to back). Prints
//       "fps=<aggregate> cpu_per_frame=<s> picture=WxH".
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "EventLoopLatency.h"
#include "FetchDecodeFloor.h"
#include "ThreadCpu.h"
#include "orvane/com/ClassRegistry.h"
#include "orvane/com/ErrorInfo.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/OleControl.h"
#include "orvane/com/Variant.h"

using namespace orvane::com;

namespace {

// LiveHost's stored state for the control: format word 2048, then 617 x 493 pixels in HIMETRIC.
constexpr std::array<std::uint8_t, 12> kPersistedState = {
    0x00, 0x08, 0x00, 0x00, 0xC5, 0x3F, 0x00, 0x00, 0xF4, 0x32, 0x00, 0x00};
constexpr int kColumns = 4;
constexpr int kCells = kColumns * kColumns;

// The control in a host widget of ours, made and released in LiveHost's order.
class HostedControl final {
public:
    HostedControl()
    {
        const ComPtr<IUnknown> object =
            ClassRegistry(ClassRegistry::programControlsDir()).createInstance(CLSID_LiveVideoAx, IID_IOleObject);
        m_ole = object.as<IOleObject>(IID_IOleObject);
        if (!m_ole)
            throw ComError(E_NOINTERFACE);
        try {
            const ComPtr<IPersistMemory> persist = m_ole.as<IPersistMemory>(IID_IPersistMemory);
            if (persist)
                checkCall(persist->Load(kPersistedState.data(), kPersistedState.size()), persist.get(),
                          IID_IPersistMemory);
            checkCall(m_ole->CreateControlWindow(&m_host, &m_window), m_ole.get(), IID_IOleObject);
            if (!m_window)
                throw ComError(E_FAIL, "The control made no window");
            auto* layout = new QVBoxLayout(&m_host);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_window);
            m_host.resize(m_window->size());
            m_video = m_ole.as<ILiveVideoAx>(IID_ILiveVideoAx);
            if (!m_video)
                throw ComError(E_NOINTERFACE);
        } catch (...) {
            // The destructor does not run: the control's window must still go before its code.
            m_ole->Close();
            throw;
        }
    }
    ~HostedControl()
    {
        m_video.reset();
        m_ole->Close();
        qDeleteAll(m_host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    void show() { m_host.show(); }
    QWidget* window() const { return m_window; }
    void loadSettings(const QString& path)
    {
        const UniqueVariant argument = UniqueVariant::fromText(path.toStdU16String());
        checkCall(m_video->LoadSettings(argument.get()), m_video.get(), IID_ILiveVideoAx);
    }
    void setMotionDetector(bool on)
    {
        checkCall(putBoolProperty(*m_video.get(), DISPID_MotionDetector, on), m_video.get(), IID_ILiveVideoAx);
    }
    bool motionDetector() const
    {
        DISPPARAMS none{};
        UniqueVariant result;
        checkCall(m_video->Invoke(DISPID_MotionDetector, IID_IUnknown, 0, DISPATCH_PROPERTYGET, &none, result.receive(),
                                  nullptr, nullptr),
                  m_video.get(), IID_ILiveVideoAx);
        return result.get().vt == VT_BOOL && result.get().boolVal != VARIANT_FALSE;
    }

private:
    QWidget m_host; // first in, last out: the control's window is its child until Close
    ComPtr<IOleObject> m_ole;
    ComPtr<ILiveVideoAx> m_video;
    QWidget* m_window = nullptr;
};

std::uint64_t framesShown(const QWidget* window) { return window->property("framesShown").toULongLong(); }

int wall(const QString& settings, double seconds, bool maximised, bool motion)
{
    HostedControl control;
    // As LiveHost does: the settings are loaded when its window is shown.
    control.show();
    control.loadSettings(settings);
    if (motion)
        control.setMotionDetector(true);
    QWidget* window = control.window();
    const QSize size = window->size();
    // A grid cell, as the control lays it out: a quarter of each side less the gap around it.
    const QSize cell(size.width() / kColumns - 2, size.height() / kColumns - 2);

    // Going: every cell has shown a few frames (the sum cannot tell cells apart), and each
    // worker has settled at its cell's scale.
    if (!QTest::qWaitFor([&] { return framesShown(window) >= kCells * 3; }, 20000)) {
        std::fprintf(stderr, "live_wall_bench: no frames arrived (%llu shown)\n",
                     static_cast<unsigned long long>(framesShown(window)));
        return 1;
    }
    // A wall that records is measured once every playing cell writes its file.
    const QVariantList playing = window->property("playingWindows").toList();
    const auto recording = [&] { return window->property("recordingWindows").toList().size(); };
    if (window->property("recordingWindows").isValid() && recording() > 0
        && !QTest::qWaitFor([&] { return recording() == playing.size(); }, 10000)) {
        std::fprintf(stderr, "live_wall_bench: %lld of %lld cells record\n", static_cast<long long>(recording()),
                     static_cast<long long>(playing.size()));
        return 1;
    }
    if (maximised) {
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier,
                           QPoint(size.width() / (2 * kColumns), size.height() / (2 * kColumns)));
        const bool changed = QTest::qWaitFor([&] { return window->property("maximisedWindow").toInt() == 1; }, 2000);
        if (!changed) {
            std::printf("maximised=unavailable\n");
            return 0;
        }
        const std::uint64_t at = framesShown(window);
        if (!QTest::qWaitFor([&] { return framesShown(window) >= at + 5; }, 10000)) {
            std::fprintf(stderr, "live_wall_bench: the maximised cell shows no frames\n");
            return 1;
        }
    }
    QTest::qWait(500); // the same warming up as the floor's

    // The UI thread's worst stall first, then frames and CPU time over a window of their own:
    // the stall's probe would count against the control.
    const double latencyMs = orvane::bench::runEventLoopForWorstLatency(seconds);
    const std::uint64_t before = framesShown(window);
    const std::clock_t cpuBefore = std::clock();
    const double uiBefore = orvane::bench::threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    orvane::bench::runEventLoop(seconds);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double cpu = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    const double ui = orvane::bench::threadCpuSeconds() - uiBefore;
    const std::uint64_t shown = framesShown(window) - before;
    const auto perFrame = [&](double seconds) { return shown ? seconds / static_cast<double>(shown) : 0.0; };
    std::printf("fps=%.2f latency_ms=%.2f cpu_per_frame=%.6f ui_cpu_per_frame=%.6f control=%dx%d cell=%dx%d recording=%lld motion=%d\n",
                static_cast<double>(shown) / elapsed, latencyMs, perFrame(cpu), perFrame(ui),
                size.width(), size.height(), maximised ? size.width() : cell.width(),
                maximised ? size.height() : cell.height(), static_cast<long long>(recording()), control.motionDetector() ? 1 : 0);
    return 0;
}

int floorRun(const std::string& url, int threads, double seconds, QSize area, int periodMs)
{
    orvane::bench::FloorWork work;
    work.Urls = {url};
    work.Threads = threads;
    work.Area = area;
    work.Fit = orvane::jpeg::FrameDecoder::Fit::Within;
    work.Period = std::chrono::milliseconds(periodMs);
    const orvane::bench::FloorFigures floor = orvane::bench::measureFloor(work, seconds);
    std::printf("fps=%.2f cpu_per_frame=%.6f picture=%dx%d\n", floor.Fps, floor.CpuPerFrame,
                floor.Picture.width(), floor.Picture.height());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "floor" && (argc == 7 || argc == 8)) {
            return floorRun(argv[2], std::atoi(argv[3]), std::atof(argv[4]),
                            QSize(std::atoi(argv[5]), std::atoi(argv[6])), argc == 8 ? std::atoi(argv[7]) : 0);
        }
        const std::string option = argc == 5 ? argv[4] : "";
        if (mode == "wall" && (argc == 4 || option == "maximised" || option == "motion")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication app(argc, argv);
            return wall(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]), option == "maximised", option == "motion");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "live_wall_bench: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: live_wall_bench wall SETTINGS SECONDS [maximised|motion] | floor URL THREADS SECONDS W H [PAUSE_MS]\n");
    return 2;
}
