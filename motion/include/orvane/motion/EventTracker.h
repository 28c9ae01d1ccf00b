#pragma once
#include <cstdint>
#include <optional>

namespace orvane::motion {

// One stretch of motion. Times are the caller's frame times (milliseconds of a steady clock).
struct MotionEvent {
    std::int64_t startMs = 0; // the frame the event started on (the second over the threshold)
    std::int64_t endMs = 0;   // the last frame over the threshold (so far, while it is open)
    double peakScore = 0;     // the highest score of its frames, the two that started it included
};

enum class EventPhase {
    Quiet,     // no event
    Started,   // this frame started one
    Continues, // one is open (over the threshold, or below it for less than the hold)
    Ended,     // this frame ended it: the hold passed below the threshold
};

// The event rule on its own: an event starts when the score is over the threshold on two frames
// in a row and ends on the first frame that comes kEventHoldMs or more after its last frame over
// the threshold. A pure state machine; one thread at a time.
class EventTracker final {
public:
    static constexpr std::int64_t kEventHoldMs = 2000;

    struct Step {
        EventPhase phase = EventPhase::Quiet;
        MotionEvent event; // meaningful unless phase is Quiet
    };

    Step update(bool over, double score, std::int64_t timeMs);
    // Ends an open event at once (its source stopped); nothing when none is open.
    std::optional<MotionEvent> finish();
    bool open() const { return m_open; }

private:
    bool m_open = false;
    int m_run = 0;            // frames over the threshold in a row
    double m_runPeak = 0;     // the highest score of that run
    MotionEvent m_event;
};

} // namespace orvane::motion
