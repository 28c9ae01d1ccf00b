/*
 * Scores event starts against known crossing entries by greedy one-to-one matching, in the order
 * given.
 */
#include "Judge.h"

#include <algorithm>

namespace orvane::bench {

Verdict judge(const std::vector<std::int64_t>& entries, const std::vector<std::int64_t>& eventStarts,
              std::int64_t window, std::int64_t frameMs) {
    Verdict v;
    v.crossings = static_cast<int>(entries.size());
    std::vector<bool> matched(entries.size(), false);
    std::vector<double> delays;
    for (std::int64_t start : eventStarts) {
        bool ok = false;
        for (std::size_t i = 0; i < entries.size() && !ok; ++i) {
            // With window 1200, an entry at 1000 takes a start from 1000 to 2200 inclusive, and
            // only once.
            if (!matched[i] && entries[i] <= start && start - entries[i] <= window) {
                matched[i] = ok = true;
                delays.push_back(static_cast<double>(start - entries[i]) / static_cast<double>(frameMs));
            }
        }
        if (!ok)
            ++v.falseEvents;
    }
    v.found = static_cast<int>(delays.size());
    // Stored before the sort below, so the verdict keeps event order.
    v.delays = delays;
    if (!delays.empty()) {
        std::sort(delays.begin(), delays.end());
        const std::size_t n = delays.size();
        // An even count averages the middle two: 1, 2, 3, 5 gives 2.5.
        v.medianDelayFrames = n % 2 ? delays[n / 2] : (delays[n / 2 - 1] + delays[n / 2]) / 2;
    }
    return v;
}

} // namespace orvane::bench
