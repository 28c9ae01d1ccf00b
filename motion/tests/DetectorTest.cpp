// The detector on synthetic frames: a still room with sensor noise, drift of light, a light
// switched, and a dark object that moves through it. Frames come every 40 ms.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "SyntheticScene.h"
#include "orvane/Error.h"
#include "orvane/motion/Detector.h"

namespace orvane::motion {
namespace {

using test::SyntheticScene;

constexpr std::int64_t kFrameMs = 40;

// How frame n looks.
struct Look {
    double gain = 1.0;
    double offset = 0.0;
    std::optional<SyntheticScene::Box> box;
};

struct Played {
    std::vector<FrameResult> results; // one per frame, frame `first` at index 0
    std::vector<int> started;         // frame numbers that started an event
    std::vector<int> ended;
};

Played play(Detector& detector, SyntheticScene& scene, int first, int count, const std::function<Look(int)>& look) {
    Played p;
    for (int n = first; n < first + count; ++n) {
        const Look l = look(n);
        const FrameView frame = scene.frame(static_cast<std::uint32_t>(n), l.gain, l.offset, l.box ? &*l.box : nullptr);
        p.results.push_back(detector.process(frame, n * kFrameMs));
        if (p.results.back().phase == EventPhase::Started)
            p.started.push_back(n);
        if (p.results.back().phase == EventPhase::Ended)
            p.ended.push_back(n);
    }
    return p;
}

// An object 40 x 60 pixels of a 320 x 180 frame (2 x 3 blocks) that moves 10 pixels a frame from
// x = 20 during frames [from, from + frames).
std::function<Look(int)> crossing(int from, int frames, double gain = 1.0, int level = 20) {
    return [=](int n) {
        Look l;
        l.gain = gain;
        if (n >= from && n < from + frames)
            l.box = SyntheticScene::Box{20 + (n - from) * 10, 60, 40, 60, level};
        return l;
    };
}

class MotionQuietScenes : public ::testing::TestWithParam<int> {};

TEST_P(MotionQuietScenes, NoiseAndSlowDriftMakeNoEvent) {
    SyntheticScene scene(320, 180, 8);
    Detector detector({GetParam(), {}});
    // Two minutes: light drifting 40 grey levels up and back down, as the day goes.
    const int frames = 3000;
    const Played p = play(detector, scene, 0, frames, [&](int n) {
        Look l;
        l.offset = 40.0 * (n < frames / 2 ? n : frames - n) / (frames / 2);
        return l;
    });
    EXPECT_TRUE(p.started.empty()) << "first event at frame " << p.started.front();
    int relearned = 0;
    for (const FrameResult& r : p.results)
        relearned += r.relearned;
    EXPECT_EQ(relearned, 1); // the first frame only
}

INSTANTIATE_TEST_SUITE_P(Sensitivities, MotionQuietScenes, ::testing::Values(1, 5, 10));

TEST(MotionDetector, MovingObjectMakesOneEventFromItsSecondFrame) {
    SyntheticScene scene(320, 180, 6);
    Detector detector;
    const int from = 50, frames = 20;
    const Played p = play(detector, scene, 0, 200, crossing(from, frames));
    ASSERT_EQ(p.started, std::vector<int>{from + 1});
    ASSERT_EQ(p.ended.size(), 1u);

    const FrameResult& first = p.results[from];
    EXPECT_EQ(first.phase, EventPhase::Quiet);
    EXPECT_GT(first.score, 0.0);
    // Its first frame: the object covers columns 1-2, rows 3-5 of the grid exactly.
    BlockSet expected;
    for (int row = 3; row < 6; ++row)
        for (int column = 1; column < 3; ++column)
            expected.set(static_cast<std::size_t>(blockIndex(column, row)));
    EXPECT_EQ(first.changed, expected);

    const MotionEvent event = p.results[static_cast<std::size_t>(p.ended.front())].event;
    EXPECT_EQ(event.startMs, (from + 1) * kFrameMs);
    EXPECT_EQ(event.endMs, (from + frames - 1) * kFrameMs); // its last frame in sight
    EXPECT_GE(event.peakScore, 6.0 / kBlocks);
    // Ended on the first frame two seconds after that.
    EXPECT_EQ(p.ended.front(), from + frames - 1 + 2000 / kFrameMs);
    for (int n = from + 1; n < p.ended.front(); ++n)
        EXPECT_EQ(p.results[static_cast<std::size_t>(n)].phase, n == from + 1 ? EventPhase::Started : EventPhase::Continues);
}

TEST(MotionDetector, LightsSwitchedAreNoMotionAndACrossingRightAfterIsFound) {
    SyntheticScene scene(320, 180, 6);
    Detector detector;
    // Lights go half down at frame 50 and back up at 150; an object crosses from frame 52.
    const auto look = [](int n) {
        Look l = crossing(52, 20)(n);
        l.gain = n >= 50 && n < 150 ? 0.5 : 1.0;
        return l;
    };
    const Played p = play(detector, scene, 0, 300, look);
    EXPECT_TRUE(p.results[50].relearned);
    EXPECT_TRUE(p.results[150].relearned);
    EXPECT_EQ(p.results[50].score, 0.0);
    EXPECT_EQ(p.started, std::vector<int>{53}); // the crossing, and nothing for either switch
}

TEST(MotionDetector, LightsSwitchedDuringACrossingMakeNoSecondEvent) {
    SyntheticScene scene(320, 180, 6);
    Detector detector;
    const auto look = [](int n) {
        Look l = crossing(50, 25)(n);
        l.gain = n >= 60 ? 0.6 : 1.0;
        return l;
    };
    const Played p = play(detector, scene, 0, 250, look);
    EXPECT_EQ(p.started, std::vector<int>{51});
    EXPECT_EQ(p.ended.size(), 1u);
}

TEST(MotionDetector, MaskedBlocksNeverCount) {
    SyntheticScene scene(320, 180, 6);
    // The object's whole path: columns 1 to 12 of rows 3 to 5.
    BlockSet path;
    for (int row = 3; row < 6; ++row)
        for (int column = 1; column < 13; ++column)
            path.set(static_cast<std::size_t>(blockIndex(column, row)));

    Detector masked({kMaxSensitivity, path});
    const Played p = play(masked, scene, 0, 150, crossing(50, 20));
    EXPECT_TRUE(p.started.empty());
    for (const FrameResult& r : p.results) {
        EXPECT_TRUE((r.changed & path).none());
        EXPECT_EQ(r.score, 0.0);
    }

    // Half the path masked: the rest still counts, and only there.
    BlockSet half = path;
    for (int row = 3; row < 6; ++row)
        for (int column = 7; column < 13; ++column)
            half.reset(static_cast<std::size_t>(blockIndex(column, row)));
    Detector partly({kDefaultSensitivity, {}});
    partly.setMask(half);
    const Played q = play(partly, scene, 0, 150, crossing(50, 20));
    ASSERT_EQ(q.started.size(), 1u);
    EXPECT_GT(q.started.front(), 50 + 6);
    for (const FrameResult& r : q.results)
        EXPECT_TRUE((r.changed & half).none());
}

struct SensitivityCase {
    int sensitivity;
    int width, height, level; // the object; the room is 90 to 200 grey
    bool event;
};

class MotionSensitivity : public ::testing::TestWithParam<SensitivityCase> {};

TEST_P(MotionSensitivity, DecidesBySizeAndContrast) {
    const SensitivityCase c = GetParam();
    SyntheticScene scene(320, 180, 4);
    Detector detector({c.sensitivity, {}});
    const Played p = play(detector, scene, 0, 150, [&](int n) {
        Look l;
        if (n >= 50 && n < 70)
            l.box = SyntheticScene::Box{40 + (n - 50) * 5, 40, c.width, c.height, c.level};
        return l;
    });
    EXPECT_EQ(p.started.size(), c.event ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Extremes, MotionSensitivity,
    ::testing::Values(SensitivityCase{10, 20, 20, 70, true},    // one block's worth, faint: the most sensitive sees it
                      SensitivityCase{5, 20, 20, 70, false},    // the default does not
                      SensitivityCase{1, 20, 20, 70, false},
                      SensitivityCase{1, 40, 40, 0, false},     // four to nine blocks, dark: not enough for the least
                      SensitivityCase{5, 40, 40, 0, true},      // but for the default
                      SensitivityCase{1, 120, 80, 0, true}),    // a large dark object: enough for any
    [](const auto& info) {
        const SensitivityCase& c = info.param;
        return "Sensitivity" + std::to_string(c.sensitivity) + "Object" + std::to_string(c.width) + "x" +
               std::to_string(c.height) + "Grey" + std::to_string(c.level);
    });

TEST(MotionDetector, NoisyCameraSettlesAndStillSeesACrossing) {
    // Far more noise than the first guess: the detector must not take it for a new scene on
    // every frame (and so see nothing ever after), nor for motion.
    SyntheticScene scene(320, 180, 40);
    Detector detector;
    const Played p = play(detector, scene, 0, 400, crossing(300, 20, 1.0, 0));
    int relearned = 0;
    for (std::size_t n = 100; n < p.results.size(); ++n)
        relearned += p.results[n].relearned;
    EXPECT_EQ(relearned, 0);
    ASSERT_EQ(p.started.size(), 1u);
    EXPECT_LE(p.started.front(), 300 + 3);
}

TEST(MotionDetector, CameraTurningNoisySettlesWithoutEvents) {
    // A night mode: the same room, suddenly with far more noise, frame after frame.
    SyntheticScene day(320, 180, 2), night(320, 180, 40);
    Detector detector;
    int started = 0, relearned = 0, lastRelearn = 0, crossingFound = -1;
    const auto object = crossing(300, 20, 1.0, 0);
    for (int n = 0; n < 400; ++n) {
        const Look l = object(n);
        SyntheticScene& scene = n < 100 ? day : night;
        const FrameResult r = detector.process(scene.frame(static_cast<std::uint32_t>(n), 1.0, 0.0, l.box ? &*l.box : nullptr), n * kFrameMs);
        started += r.phase == EventPhase::Started && n < 300;
        if (r.relearned) {
            ++relearned;
            lastRelearn = n;
        }
        if (n >= 300 && r.phase == EventPhase::Started)
            crossingFound = n;
    }
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(crossingFound >= 300 && crossingFound <= 303) << crossingFound;
    EXPECT_LT(lastRelearn, 200) << relearned << " frames learnt anew";
}

TEST(MotionDetector, DimmedRoomKeepsItsSensitivity) {
    // A faint object (15 grey levels over the room) one block wide, a block further each frame:
    // seen in the lit room, and as soon in the room at 45% of its light, where its contrast is
    // 45% as well.
    for (const double gain : {1.0, 0.45}) {
        SyntheticScene scene(320, 180, 2);
        Detector detector;
        // Eight seconds of the empty room first: the noise estimate settles.
        const Played p = play(detector, scene, 0, 300, [&](int n) {
            Look l;
            l.gain = gain;
            if (n >= 200 && n < 212)
                l.box = SyntheticScene::Box{20 + (n - 200) * 20, 60, 20, 60, 0, 15};
            return l;
        });
        EXPECT_EQ(p.started, std::vector<int>{201}) << "gain " << gain;

    }
}

TEST(MotionDetector, SensitivityOutsideOneToTenIsRefused) {
    EXPECT_THROW(Detector({0, {}}), orvane::Error);
    EXPECT_THROW(Detector({11, {}}), orvane::Error);
    Detector detector({kMinSensitivity, {}});
    EXPECT_THROW(detector.setSensitivity(kMaxSensitivity + 1), orvane::Error);
    EXPECT_EQ(detector.settings().sensitivity, kMinSensitivity);
    detector.setSensitivity(kMaxSensitivity);
    EXPECT_EQ(detector.settings().sensitivity, kMaxSensitivity);
}

TEST(MotionDetector, BadFrameOrTimeThrowsAndChangesNothing) {
    SyntheticScene scene(320, 180, 6);
    Detector detector;
    Detector twin;
    const auto look = crossing(30, 20);
    for (int n = 0; n < 30; ++n) {
        detector.process(scene.frame(static_cast<std::uint32_t>(n)), n * kFrameMs);
        twin.process(scene.frame(static_cast<std::uint32_t>(n)), n * kFrameMs);
    }
    const FrameView good = scene.frame(30);
    FrameView shortRows = good;
    shortRows.stride = good.width * 4 - 1;
    FrameView empty = good;
    empty.height = 0;
    EXPECT_THROW(detector.process(shortRows, 30 * kFrameMs), orvane::Error);
    EXPECT_THROW(detector.process(empty, 30 * kFrameMs), orvane::Error);
    try {
        detector.process(good, 28 * kFrameMs);
        FAIL() << "a time going back was taken";
    } catch (const orvane::Error& e) {
        EXPECT_STREQ(e.what(), "motion detector: frame time 1120 ms is earlier than the last one's (1160 ms)");
    }
    // After the refusals it goes on exactly as a detector that never saw them.
    for (int n = 30; n < 150; ++n) {
        const Look l = look(n);
        const FrameView f = scene.frame(static_cast<std::uint32_t>(n), 1.0, 0.0, l.box ? &*l.box : nullptr);
        const FrameResult a = detector.process(f, n * kFrameMs);
        const FrameResult b = twin.process(f, n * kFrameMs);
        ASSERT_EQ(a.changed, b.changed) << n;
        ASSERT_EQ(a.phase, b.phase) << n;
    }
}

TEST(MotionDetector, FinishEndsTheOpenEvent) {
    SyntheticScene scene(320, 180, 6);
    Detector detector;
    const Played p = play(detector, scene, 0, 60, crossing(50, 20));
    ASSERT_EQ(p.started.size(), 1u);
    const auto event = detector.finish();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->startMs, 51 * kFrameMs);
    EXPECT_FALSE(detector.finish());
}

} // namespace
} // namespace orvane::motion
