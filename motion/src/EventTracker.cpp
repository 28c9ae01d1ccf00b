/*
 * Joins frames over the threshold into events: the second in a row opens one, later ones extend
 * it, and kEventHoldMs without another closes it.
 */
#include "orvane/motion/EventTracker.h"

#include <algorithm>

namespace orvane::motion {

EventTracker::Step EventTracker::update(bool over, double score, std::int64_t timeMs) {
    if (over) {
        // Remembers the first frame's score, seen before the event opens, so that the opening peak
        // includes it.
        m_runPeak = m_run == 0 ? score : std::max(m_runPeak, score);
        ++m_run;
    } else {
        m_run = 0;
    }
    if (!m_open) {
        if (m_run < 2)
            return {};
        m_open = true;
        m_event = MotionEvent{timeMs, timeMs, m_runPeak};
        return {EventPhase::Started, m_event};
    }
    if (over) {
        m_event.endMs = timeMs;
        m_event.peakScore = std::max(m_event.peakScore, score);
        return {EventPhase::Continues, m_event};
    }
    // Measured from the last frame over the threshold; endMs stays there, so the wait adds nothing
    // to the event.
    if (timeMs - m_event.endMs >= kEventHoldMs) {
        m_open = false;
        return {EventPhase::Ended, m_event};
    }
    return {EventPhase::Continues, m_event};
}

std::optional<MotionEvent> EventTracker::finish() {
    m_run = 0;
    if (!m_open)
        return std::nullopt;
    m_open = false;
    return m_event;
}

} // namespace orvane::motion
