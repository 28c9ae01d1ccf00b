// The soak's live wall: the live-video control made through the class registry as LiveHost makes
// it (offscreen, its window 617 x 493), its sixteen cells given by the settings file SETTINGS, for
// SECONDS, while `run` stops the wall's server for a few seconds every minute. Once a second it
// counts the cells whose picture is fresh; a stretch in which not all are is an outage, over when
// all are again. Every 10 s it prints
//   sample t=<s> frames=<shown> live=<cells> outages=<n> recovered=<n> longest_dark_s=<s>
// and it fails when the wall is not whole again at the end or an outage outlasted the minute.
//   soak_wall SETTINGS SECONDS
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "orvane/com/ClassRegistry.h"
#include "orvane/com/ErrorInfo.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/OleControl.h"
#include "orvane/com/Variant.h"

using namespace orvane::com;

namespace {

constexpr int kCells = 16;
// Longer than an outage and the cells' longest wait after it, shorter than the minute between two.
constexpr double kLongestDarkS = 50.0;

int soak(const QString& settings, int seconds)
{
    QWidget host;
    ComPtr<IOleObject> ole =
        ClassRegistry(ClassRegistry::programControlsDir()).createInstance(CLSID_LiveVideoAx, IID_IOleObject).as<IOleObject>(IID_IOleObject);
    if (!ole)
        throw ComError(E_NOINTERFACE);
    QWidget* window = nullptr;
    int status = 0;
    {
        checkCall(ole->CreateControlWindow(&host, &window), ole.get(), IID_IOleObject);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window);
        host.resize(617, 493);
        host.show();
        const ComPtr<ILiveVideoAx> video = ole.as<ILiveVideoAx>(IID_ILiveVideoAx);
        const UniqueVariant path = UniqueVariant::fromText(settings.toStdU16String());
        checkCall(video->LoadSettings(path.get()), video.get(), IID_ILiveVideoAx);

        QElapsedTimer clock;
        clock.start();
        int outages = 0;
        int recovered = 0;
        double darkSince = -1;
        double longestDark = 0;
        bool wasWhole = false;
        int live = 0;
        for (int t = 1; t <= seconds; ++t) {
            QTest::qWait(static_cast<int>(std::max<qint64>(0, t * 1000 - clock.elapsed())));
            const double now = static_cast<double>(clock.elapsed()) / 1000.0;
            live = static_cast<int>(window->property("liveWindows").toList().size());
            const bool whole = live == kCells;
            if (wasWhole && !whole) {
                ++outages;
                darkSince = now;
            } else if (!wasWhole && whole && darkSince >= 0) {
                ++recovered;
                longestDark = std::max(longestDark, now - darkSince);
                darkSince = -1;
            }
            wasWhole = whole;
            if (t % 10 == 0)
                std::printf("sample t=%d frames=%llu live=%d outages=%d recovered=%d longest_dark_s=%.1f\n", t,
                            window->property("framesShown").toULongLong(), live, outages, recovered, longestDark);
            std::fflush(stdout);
        }
        if (live != kCells || recovered != outages || longestDark > kLongestDarkS) {
            std::fprintf(stderr, "soak_wall: %d of %d cells live at the end, %d of %d outages recovered, longest %.1f s\n",
                         live, kCells, recovered, outages, longestDark);
            status = 1;
        }
    }
    ole->Close();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: soak_wall SETTINGS SECONDS\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return soak(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_wall: %s\n", e.what());
        return 1;
    }
}
