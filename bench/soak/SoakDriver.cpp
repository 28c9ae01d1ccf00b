// The soak's load: 16 live view windows on one 1280x720 source, one archive window playing the
// recorded ranges one after the other, and one capture window polling the same live source, all
// in this process (offscreen). Every 10 s it prints one line
//   sample t=<s> live=<frames> archive=<frames> capture=<responses> failures=<n> range_ends=<n>
// so that `run` can pair the counters with its own samples of this process's memory and
// descriptors. A failure is any status text with "Failed!"; the archive's 404 past the end of a
// range is a range end, after which the next range is played.
//   soak_driver HOST PORT SECONDS
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../orvanedemo/src/UCaptureForm.h"
#include "../../orvanevideo/src/UArchiveForm.h"
#include "../../orvanevideo/src/UCaptureForm.h"

namespace {

struct Counters {
    std::uint64_t archiveFrames = 0;
    std::uint64_t captureResponses = 0;
    std::uint64_t failures = 0;
    std::uint64_t rangeEnds = 0;
};

QStatusBar* statusBarOf(QWidget* window)
{
    return window->findChild<QStatusBar*>(QStringLiteral("StatusBar"));
}

void countFailures(QWidget* window, Counters& counters, const char* who)
{
    QObject::connect(statusBarOf(window), &QStatusBar::messageChanged, [&counters, who](const QString& text) {
        if (!text.contains(QStringLiteral("Failed!")))
            return;
        ++counters.failures;
        std::fprintf(stderr, "failure %s: %s\n", who, qPrintable(text));
    });
}

int soak(const std::string& host, const std::string& port, int seconds)
{
    Counters counters;
    TTandrilSource live;
    live.Kind = TTandrilSource::kRealtime;
    live.Name = "Video\\Cameras\\720p";
    live.Moniker = "cam-720";
    live.Host = host;
    live.Port = port;

    std::vector<std::unique_ptr<orvanevideo::TCaptureForm>> liveForms;
    for (int i = 0; i < 16; ++i) {
        liveForms.push_back(std::make_unique<orvanevideo::TCaptureForm>(nullptr));
        liveForms.back()->show();
        countFailures(liveForms.back().get(), counters, "live");
        liveForms.back()->SetSource(live);
    }

    TTandrilSource recorded = live;
    recorded.Kind = TTandrilSource::kArchive;
    recorded.Name = "Video\\Cameras\\Archive";
    recorded.Moniker = "cam-arch";
    // Declared before the windows: the windows' status signals may still reach these while the
    // windows are being destroyed.
    int range = 0;
    std::function<void()> play;
    orvanevideo::TArchiveForm archive(nullptr);
    archive.show();
    archive.SetSource(recorded);
    archive.BuildButtonClick();
    auto* ranges = archive.findChild<QTreeWidget*>(QStringLiteral("RangesListView"));
    if (ranges == nullptr || ranges->topLevelItemCount() == 0) {
        std::fprintf(stderr, "soak_driver: no archive ranges: %s\n", qPrintable(statusBarOf(&archive)->currentMessage()));
        return 1;
    }
    play = [&] {
        ranges->setCurrentItem(ranges->topLevelItem(range));
        archive.ShowButtonClick();
    };
    QObject::connect(statusBarOf(&archive), &QStatusBar::messageChanged, &archive, [&](const QString& text) {
        if (text.contains(QStringLiteral("Failed!"))) {
            if (text.contains(QStringLiteral(" 404 "))) {
                ++counters.rangeEnds;
                range = (range + 1) % ranges->topLevelItemCount();
                QTimer::singleShot(0, &archive, [&] { play(); }); // not from inside the window's own status change
            } else {
                ++counters.failures;
                std::fprintf(stderr, "failure archive: %s\n", qPrintable(text));
            }
        } else if (text.contains(QStringLiteral(" Frame "))) {
            ++counters.archiveFrames;
        }
    });
    play();

    QTemporaryDir tempDir;
    TCaptureForm capture(nullptr, std::make_shared<orvane::demo::ProxyTexts>(), tempDir.path());
    capture.show();
    countFailures(&capture, counters, "capture");
    QObject::connect(&capture, &TCaptureForm::responseShown, [&] { ++counters.captureResponses; });
    capture.Capture("http://" + host + ":" + port + "/cam-720/video?jpeg");

    QElapsedTimer clock;
    clock.start();
    const auto sample = [&] {
        std::uint64_t liveFrames = 0;
        for (const auto& form : liveForms)
            liveFrames += form->FramesShown();
        std::printf("sample t=%lld live=%llu archive=%llu capture=%llu failures=%llu range_ends=%llu\n",
                    static_cast<long long>(clock.elapsed() / 1000), static_cast<unsigned long long>(liveFrames),
                    static_cast<unsigned long long>(counters.archiveFrames),
                    static_cast<unsigned long long>(counters.captureResponses),
                    static_cast<unsigned long long>(counters.failures),
                    static_cast<unsigned long long>(counters.rangeEnds));
        std::fflush(stdout);
    };
    QTimer every;
    QObject::connect(&every, &QTimer::timeout, sample);
    every.start(10000);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    every.stop();
    sample();
    // Destroyed, not closed: a closed viewer window deletes itself once its worker has ended,
    // which would free these a second time.
    liveForms.clear();
    std::printf("done\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: soak_driver HOST PORT SECONDS\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The capture window's XML view is a web view; offscreen and often run as root (CI).
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-logging --log-level=3");
    QApplication app(argc, argv);
    return soak(argv[1], argv[2], std::atoi(argv[3]));
}
