#pragma once

namespace orvane::bench {

// Serves the calling thread's events for `seconds` (a plain event loop: QTest::qWait would sleep
// between its rounds) while a 2 ms precise timer ticks, and returns the largest lateness of a
// tick in milliseconds: the thread's worst stall meanwhile. A thread with an event loop, usually
// the UI thread.
double runEventLoopForWorstLatency(double seconds);

// Serves the calling thread's events for `seconds` with nothing added: the window in which CPU
// time and frames are counted. The latency probe's 500 wake-ups a second are the bench's own
// cost, not the program's, and on a loaded UI thread they delay its work too.
void runEventLoop(double seconds);

} // namespace orvane::bench
