#pragma once
#include <cstdint>
#include <vector>

namespace orvane::bench {

// Events found against the crossings that happened: an event matches the first unmatched
// crossing whose entry lies before the event's start by at most `window` ms; any other event
// is false (a second event for one crossing included).
struct Verdict {
    int crossings = 0;
    int found = 0;
    int falseEvents = 0;
    double medianDelayFrames = 0; // from entry to the event's start, over the crossings found
    std::vector<double> delays;   // the same for each crossing found, in order
};

Verdict judge(const std::vector<std::int64_t>& entries, const std::vector<std::int64_t>& eventStarts,
              std::int64_t window, std::int64_t frameMs);

} // namespace orvane::bench
