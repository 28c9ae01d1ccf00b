// Two measurements for bench/live_view/run:
//   live_view_bench decode URL ROUNDS [W H]    one frame fetched once, decoded ROUNDS times
//                                               (in full, or for a W x H window):
//                                               prints "decode_ms=<mean>"
//   live_view_bench fetch URL ROUNDS           ROUNDS requests through one client:
//                                               prints "request_ms=<mean>"
//   live_view_bench windows HOST PORT MONIKER COUNT SECONDS [W H]
//                                               COUNT live windows on one source (offscreen),
//                                               of the default size or with a W x H picture:
//                                               the UI thread's worst stall over SECONDS, then
//                                               frames over SECONDS more; prints
//                                               "fps=<aggregate> latency_ms=<worst>"
//   live_view_bench floor URL THREADS SECONDS    the same work without windows: THREADS threads,
//                                               each fetching over its own keep-alive connection
//                                               and decoding at a default window's scale into
//                                               reused buffers: prints "fps=<aggregate>"
#include <QApplication>
#include <QLayout>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EventLoopLatency.h"
#include "FetchDecodeFloor.h"
#include "orvane/jpeg/FrameDecoder.h"
#include "UCaptureForm.h"
#include "orvane/HttpClient.h"

using namespace orvanevideo;

namespace {

int decode(const std::string& url, int rounds, QSize area)
{
    orvane::HttpClient http(orvane::RequestSettings{});
    const orvane::ServerResponse frame = http.Get(url);
    // A warm decoder with recycled buffers: the floor is the cheapest full decode there is.
    orvane::jpeg::FrameDecoder decoder;
    for (int i = 0; i < 3; ++i)
        decoder.decode(frame.Body, area);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i)
        decoder.decode(frame.Body, area);
    std::printf("decode_ms=%.4f bytes=%zu\n", static_cast<double>(clock.nsecsElapsed()) / 1e6 / rounds,
                frame.Body.size());
    return 0;
}

int fetch(const std::string& url, int rounds)
{
    orvane::HttpClient http(orvane::RequestSettings{});
    orvane::ServerResponse frame;
    http.Get(url, frame);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i)
        http.Get(url, frame);
    std::printf("request_ms=%.4f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6 / rounds);
    return 0;
}

// The picture area of a live window of the default size, in device pixels.
QSize defaultPictureArea()
{
    TCaptureForm form(nullptr);
    form.show();
    const auto* frame = form.findChild<QWidget*>(QStringLiteral("VideoFrame"));
    return frame->size() * frame->devicePixelRatio();
}

int floorRun(const std::string& url, int threads, double seconds)
{
    orvane::bench::FloorWork work;
    work.Urls = {url};
    work.Threads = threads;
    work.Area = defaultPictureArea();
    work.Fit = orvane::jpeg::FrameDecoder::Fit::Exact;
    try {
        const orvane::bench::FloorFigures floor = orvane::bench::measureFloor(work, seconds);
        std::printf("fps=%.2f area=%dx%d\n", floor.Fps, work.Area.width(), work.Area.height());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "live_view_bench: %s\n", e.what());
        return 1;
    }
}

int windows(const TTandrilSource& source, int count, double seconds, QSize frameArea)
{
    std::vector<std::unique_ptr<TCaptureForm>> forms;
    for (int i = 0; i < count; ++i) {
        forms.push_back(std::make_unique<TCaptureForm>(nullptr));
        TCaptureForm& form = *forms.back();
        if (!frameArea.isEmpty()) {
            // The picture exactly as large as the frame, the status bar below it.
            form.layout()->activate();
            const auto* frame = form.findChild<QWidget*>(QStringLiteral("VideoFrame"));
            form.resize(frameArea.width(), frameArea.height() + form.height() - frame->height());
        }
        form.show();
        form.SetSource(source);
    }
    const auto frames = [&] {
        std::uint64_t total = 0;
        for (const auto& form : forms)
            total += form->FramesShown();
        return total;
    };
    const bool started = QTest::qWaitFor([&] {
        for (const auto& form : forms)
            if (form->FramesShown() == 0)
                return false;
        return true;
    }, 10000);
    if (!started) {
        std::fprintf(stderr, "live_view_bench: no frames arrived\n");
        return 1;
    }

    // The UI thread's worst stall first, then the frames over a window of their own: the stall's
    // probe wakes the UI thread 500 times a second, which the windows would pay for.
    const double latencyMs = orvane::bench::runEventLoopForWorstLatency(seconds);
    const std::uint64_t before = frames();
    QElapsedTimer clock;
    clock.start();
    orvane::bench::runEventLoop(seconds);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const auto* picture = forms.front()->findChild<QWidget*>(QStringLiteral("VideoFrame"));
    std::printf("fps=%.2f latency_ms=%.2f picture=%dx%d\n", static_cast<double>(frames() - before) / elapsed,
                latencyMs, picture->width(), picture->height());
    forms.clear();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "decode" && argc == 4)
        return decode(argv[2], std::atoi(argv[3]), QSize());
    if (mode == "decode" && argc == 6)
        return decode(argv[2], std::atoi(argv[3]), QSize(std::atoi(argv[4]), std::atoi(argv[5])));
    if (mode == "fetch" && argc == 4)
        return fetch(argv[2], std::atoi(argv[3]));
    if (mode == "floor" && argc == 5) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return floorRun(argv[2], std::atoi(argv[3]), std::atof(argv[4]));
    }
    if (mode == "windows" && (argc == 7 || argc == 9)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        TTandrilSource source;
        source.Kind = TTandrilSource::kRealtime;
        source.Name = "bench";
        source.Host = argv[2];
        source.Port = argv[3];
        source.Moniker = argv[4];
        const QSize area = argc == 9 ? QSize(std::atoi(argv[7]), std::atoi(argv[8])) : QSize();
        return windows(source, std::atoi(argv[5]), std::atof(argv[6]), area);
    }
    std::fprintf(stderr, "usage: live_view_bench fetch URL ROUNDS | decode URL ROUNDS [W H] | windows HOST PORT MONIKER COUNT SECONDS [W H] | floor URL THREADS SECONDS\n");
    return 2;
}
