#pragma once

namespace orvane::qt {

// Puts the calling thread a step below normal priority, so that when the cores are all busy the
// UI thread is served before the workers decoding frames for it. Threads it starts inherit it.
void lowerThisThreadPriority() noexcept;

} // namespace orvane::qt
