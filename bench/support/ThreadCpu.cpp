/*
 * Reads a per-thread clock, so only readings from one thread can be subtracted.
 */
#include "ThreadCpu.h"

#include <ctime>

namespace orvane::bench {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // 2 s and 500000000 ns give 2.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace orvane::bench
