// The capture worker against orvane-sim serving a 1280x720 multipart body: time per response
// with the 40 ms pause taken out, against the floor measured in the same run (one request of the
// same body on a new connection, plus one decode of its JPEG part), both at the worker's pace.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "JpegDecoder.h"
#include "MultiPartReader.h"
#include "UCaptureForm.h"
#include "orvane/HttpClient.h"
#include "orvane/sim/SimProcess.h"

namespace {

constexpr int kRounds = 6;
constexpr int kWarmUp = 2;    // per round
constexpr int kPerRound = 15; // samples per round, of the floor and of the worker each

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 3 && std::string_view(argv[1]) == "--server")) {
        std::fprintf(stderr, "usage: %s SITE_FILE | --server HOST:PORT (a server already serving that site)\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-logging --log-level=3");
    qputenv("QT_LOGGING_RULES", "qt.webenginecontext.debug=false");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    std::optional<orvane::sim::SimProcess> sim;
    std::string server = argc == 3 ? argv[2] : "";
    if (server.empty()) {
        sim.emplace(std::vector<std::string>{"--site", argv[1], "--threads", "1"});
        server = sim->host() + ":" + sim->port();
    }
    const std::string url = "http://" + server + "/cam-720/video?info";

    // Floor and worker take turns in rounds, so both meet the same state of the machine (the
    // embedded browser idle or busy, other load coming and going) in the same share.
    std::vector<double> requestMs;
    std::vector<double> decodeMs;
    std::vector<double> floorMs; // per response, as the worker's cycles are: a median of sums
    std::vector<double> cycleMs;
    QTemporaryDir dir;
    TCaptureForm form(nullptr, std::make_shared<orvane::demo::ProxyTexts>(), dir.path());
    form.show();
    for (int round = 0; round < kRounds; ++round) {
        // Floor: a new client per request as the worker makes it, paced like the worker.
        for (int i = 0; i < kWarmUp + kPerRound; ++i) {
            auto start = std::chrono::steady_clock::now();
            orvane::ServerResponse response;
            {
                orvane::HttpClient client(orvane::RequestSettings{});
                response = client.Get(url);
            }
            const double request = msSince(start);
            std::string_view jpeg;
            orvane::demo::ReadMultiPart(response.Body, [&](std::string_view type, std::string_view part) {
                if (type.find("image/jpeg") != std::string_view::npos)
                    jpeg = part;
            });
            start = std::chrono::steady_clock::now();
            const QImage picture = orvane::demo::DecodeJpeg(jpeg);
            const double decode = msSince(start);
            if (i >= kWarmUp) {
                requestMs.push_back(request);
                decodeMs.push_back(decode);
                floorMs.push_back(request + decode);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }

        // The worker: intervals between shown responses, less the pause.
        QElapsedTimer clock;
        int shown = 0;
        qint64 last = 0;
        qint64 lastPaused = 0;
        // A plain event loop as the program runs it: QTest::qWaitFor sleeps up to 10 ms between
        // its rounds of events, and that sleep would be counted as the hand-over's wait.
        QEventLoop loop;
        const QMetaObject::Connection counting = QObject::connect(&form, &TCaptureForm::responseShown, [&] {
            // The pause as actually slept, so a late wake-up of a busy machine is not counted.
            const qint64 now = clock.nsecsElapsed();
            const qint64 paused = form.Thread()->PausedTime().count();
            if (shown > kWarmUp)
                cycleMs.push_back(static_cast<double>((now - last) - (paused - lastPaused)) / 1e6);
            last = now;
            lastPaused = paused;
            if (++shown > kWarmUp + kPerRound)
                loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        clock.start();
        form.Capture(url);
        loop.exec();
        QObject::disconnect(counting);
        if (shown <= kWarmUp + kPerRound) {
            std::fprintf(stderr, "capture: the worker stopped: %s\n", qPrintable(form.StatusText()));
            return 1;
        }
        form.close(); // stops the worker; the next round's Capture starts a new one
    }

    const double request = median(requestMs);
    const double decode = median(decodeMs);
    const double floor = median(floorMs);
    const double worker = median(cycleMs);
    std::printf("capture: worker %.2f ms/response (40 ms pause excluded), floor %.2f ms "
                "(medians: request %.2f, JPEG decode %.2f), ratio %.2fx (target <= 1.3x)\n",
                worker, floor, request, decode, worker / floor);
    return 0;
}
