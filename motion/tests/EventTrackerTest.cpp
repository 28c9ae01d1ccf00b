// The event rule from a table: frames over or below the threshold at given times, and the phase
// each frame gives.
#include <gtest/gtest.h>

#include <vector>

#include "orvane/motion/EventTracker.h"

namespace orvane::motion {
namespace {

using P = EventPhase;

// One step of a script: what the tracker is fed and the phase it must answer with.
struct Frame {
    bool over;
    std::int64_t timeMs;
    P phase;
};

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct Script {
    const char* name;
    std::vector<Frame> frames;
};

class MotionEventRule : public ::testing::TestWithParam<Script> {};

// One tracker lives through the whole script, so an expected phase rests on the frames before it
// and rows cannot be reordered. EXPECT lets the later frames run on after a mismatch.
TEST_P(MotionEventRule, GivesEachFrameItsPhase) {
    EventTracker tracker;
    for (const Frame& f : GetParam().frames)
        EXPECT_EQ(tracker.update(f.over, f.over ? 0.5 : 0.0, f.timeMs).phase, f.phase) << "at " << f.timeMs << " ms";
}

// The hold is counted from the last frame over, and its limit is inclusive: after a frame over at
// 40 ms, 2039 (1999 ms later) still continues and 2040 (2000 ms later) ends. A frame over at 1900
// moves the end to 3900.
INSTANTIATE_TEST_SUITE_P(
    Scripts, MotionEventRule,
    ::testing::Values(
        Script{"OneFrameOverIsNoEvent", {{true, 0, P::Quiet}, {false, 40, P::Quiet}, {true, 80, P::Quiet}, {false, 120, P::Quiet}}},
        Script{"StartsOnSecondFrameInARow", {{false, 0, P::Quiet}, {true, 40, P::Quiet}, {true, 80, P::Started}, {true, 120, P::Continues}}},
        Script{"EndsTwoSecondsAfterLastFrameOver",
               {{true, 0, P::Quiet}, {true, 40, P::Started}, {false, 80, P::Continues}, {false, 2039, P::Continues},
                {false, 2040, P::Ended}, {false, 2080, P::Quiet}}},
        Script{"FrameOverDuringHoldKeepsItOpen",
               {{true, 0, P::Quiet}, {true, 40, P::Started}, {false, 1500, P::Continues}, {true, 1900, P::Continues},
                {false, 3899, P::Continues}, {false, 3900, P::Ended}}},
        Script{"GapInFramesEndsOnNextFrameBelow",
               {{true, 0, P::Quiet}, {true, 40, P::Started}, {false, 10000, P::Ended}}},
        Script{"NewEventNeedsTwoFramesAgain",
               {{true, 0, P::Quiet}, {true, 40, P::Started}, {false, 3000, P::Ended}, {true, 3040, P::Quiet},
                {true, 3080, P::Started}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MotionEventRule, EventCarriesStartLastFrameOverAndPeak) {
    EventTracker tracker;
    tracker.update(true, 0.30, 1000);
    auto step = tracker.update(true, 0.10, 1040);
    ASSERT_EQ(step.phase, P::Started);
    EXPECT_EQ(step.event.startMs, 1040);
    EXPECT_DOUBLE_EQ(step.event.peakScore, 0.30); // the first frame of the pair counts
    tracker.update(true, 0.45, 1080);
    tracker.update(true, 0.20, 1120);
    // Exactly 2000 ms after the last frame over at 1120, so this call ends the event.
    step = tracker.update(false, 0.0, 3120);
    ASSERT_EQ(step.phase, P::Ended);
    EXPECT_EQ(step.event.startMs, 1040);
    // The end is the last frame over, not the frame at 3120 that closed the event.
    EXPECT_EQ(step.event.endMs, 1120);
    EXPECT_DOUBLE_EQ(step.event.peakScore, 0.45);
}

TEST(MotionEventRule, FinishEndsAnOpenEventOnce) {
    EventTracker tracker;
    EXPECT_FALSE(tracker.finish());
    tracker.update(true, 0.2, 0);
    tracker.update(true, 0.2, 40);
    const auto event = tracker.finish();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->startMs, 40);
    // The first call closed the event, so a second one has nothing to hand out.
    EXPECT_FALSE(tracker.finish());
    // The run was broken too: one more frame over starts nothing.
    EXPECT_EQ(tracker.update(true, 0.2, 80).phase, P::Quiet);
}

} // namespace
} // namespace orvane::motion
