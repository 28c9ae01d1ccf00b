// motion_bench [CROSSINGS [ROUNDS [CELL_WIDTH CELL_HEIGHT [SOURCE_WIDTH SOURCE_HEIGHT]]]]
// (CROSSINGS 0: the CPU figures only)
//
// 1. The detector's CPU time per frame against the decode of the same frames for a cell, both
//    on this thread in the same run, frame by frame as a cell does them (best round of each).
// 2. Its accuracy on orvane-sim's motion test scene: CROSSINGS crossings about 4.5 s apart and a
//    switch of the lights between every second pair, each frame as the simulator serves it,
//    decoded for the cell and judged as a cell would; events are matched with the scene's own
//    crossing times. The delay counts frame intervals from the object's entry to the frame the
//    event started on (the second frame over the threshold, so at least one).
// Prints one line of figures for each; exits 1 only when something failed to run.
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "CellFrames.h"
#include "Judge.h"
#include "MotionScene.h"
#include "ThreadCpu.h"
#include "orvane/jpeg/FrameDecoder.h"
#include "orvane/motion/Detector.h"

namespace {

using orvane::bench::CellFrame;
using orvane::bench::threadCpuSeconds;
using orvane::sim::MotionScene;

int argOr(int argc, char** argv, int index, int fallback, int least = 1) {
    return argc > index ? std::max(least, std::atoi(argv[index])) : fallback;
}

constexpr std::int64_t kCrossingEveryMs = 4480; // a whole number of frames
constexpr std::int64_t kFirstCrossingMs = 1000;
constexpr std::int64_t kCrossingTimeMs = 1200;

// Crossings about 4.5 s apart (an event ends 2 s after its 1.2 s crossing, so they stay apart),
// and the lights switched 3.8 s after every second crossing: after its event, 0.7 s before the
// next one. An object does not wait for a frame to enter: the entries fall evenly over the
// points between two frames (17 ms further each time, modulo the 40 ms of a frame).
orvane::sim::MotionScenario scenario(int crossings) {
    orvane::sim::MotionScenario s;
    s.crossingTime = kCrossingTimeMs;
    for (int i = 0; i < crossings; ++i) {
        const std::int64_t entry = kFirstCrossingMs + i * kCrossingEveryMs + (i * 17) % MotionScene::kTickMs;
        s.crossings.push_back(entry);
        if (i % 2 == 0 && i + 1 < crossings)
            s.lights.push_back(entry + 3800);
    }
    return s;
}

} // namespace

int main(int argc, char** argv) try {
    const int crossings = argOr(argc, argv, 1, 22, 0); // 0: the CPU figures only
    const int rounds = argOr(argc, argv, 2, 5);
    const QSize cell(argOr(argc, argv, 3, 152), argOr(argc, argv, 4, 114));
    const int sourceWidth = argOr(argc, argv, 5, 640), sourceHeight = argOr(argc, argv, 6, 480);
    const MotionScene scene(scenario(crossings), sourceWidth, sourceHeight);

    // 1. CPU: a stretch with a crossing in it, so the detector does its whole work. Each frame is
    //    decoded and then judged at once, as a cell does, so the detector reads a picture still
    //    warm from its decode; the two are timed apart on this thread's CPU clock.
    const std::uint64_t cpuFrames = 150;
    const std::vector<CellFrame> sample = orvane::bench::makeCellFrames(scene, 0, cpuFrames, cell);
    double bestDecode = 1e9, bestDetect = 1e9;
    for (int round = 0; round < rounds; ++round) {
        orvane::jpeg::FrameDecoder decoder;
        orvane::motion::Detector detector;
        double decodeSeconds = 0, detectSeconds = 0;
        for (const CellFrame& f : sample) {
            const double start = threadCpuSeconds();
            const QImage picture = decoder.decode(f.jpeg, cell, orvane::jpeg::FrameDecoder::Fit::Within);
            const double decoded = threadCpuSeconds();
            detector.process(orvane::bench::viewOf(picture), static_cast<std::int64_t>(f.tick) * MotionScene::kTickMs);
            detectSeconds += threadCpuSeconds() - decoded;
            decodeSeconds += decoded - start;
        }
        bestDecode = std::min(bestDecode, decodeSeconds / cpuFrames);
        bestDetect = std::min(bestDetect, detectSeconds / cpuFrames);
    }
    const double ratio = bestDetect / bestDecode;
    std::printf("detector %.4f ms per frame; decode of the same %dx%d frames for a %dx%d cell (%dx%d) %.4f ms; "
                "ratio %.3fx (target <= 0.05x) %s\n",
                bestDetect * 1e3, sourceWidth, sourceHeight, cell.width(), cell.height(), sample.front().picture.width(),
                sample.front().picture.height(), bestDecode * 1e3, ratio, ratio <= 0.05 ? "OK" : "ABOVE TARGET");

    if (crossings == 0)
        return 0;

    // 2. Accuracy over the whole scenario, in slices so that the frames need not all be held.
    const std::int64_t endMs = kFirstCrossingMs + crossings * kCrossingEveryMs;
    const auto ticks = static_cast<std::uint64_t>(endMs / MotionScene::kTickMs);
    orvane::motion::Detector detector;
    std::vector<std::int64_t> starts;
    for (std::uint64_t first = 0; first < ticks; first += 250) {
        for (const CellFrame& f : orvane::bench::makeCellFrames(scene, first, std::min<std::uint64_t>(250, ticks - first), cell)) {
            const auto r = detector.process(orvane::bench::viewOf(f.picture), static_cast<std::int64_t>(f.tick) * MotionScene::kTickMs);
            if (r.phase == orvane::motion::EventPhase::Started)
                starts.push_back(r.event.startMs);
        }
    }
    const auto entries = scene.crossingsBefore(endMs);
    const auto lights = scene.lightChangesBefore(endMs);
    const orvane::bench::Verdict v = orvane::bench::judge(entries, starts, kCrossingTimeMs, MotionScene::kTickMs);
    const bool ok = v.found == v.crossings && v.falseEvents == 0 && v.medianDelayFrames <= 2.0;
    std::printf("accuracy on %d crossings and %zu light switches (%.0f s of scene, sensitivity %d): found %d of %d "
                "(target all), false events %d (target 0), median delay %.2f frames (target <= 2) %s\n",
                v.crossings, lights.size(), static_cast<double>(endMs) / 1000, orvane::motion::kDefaultSensitivity, v.found,
                v.crossings, v.falseEvents, v.medianDelayFrames, ok ? "OK" : "BELOW TARGET");
    std::printf("delays in frames:");
    for (double d : v.delays)
        std::printf(" %.2f", d);
    std::printf("\n");
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "motion_bench: %s\n", e.what());
    return 1;
}
