#pragma once

namespace orvane::bench {

// The calling thread's own CPU time so far, in seconds: what one thread's part of a process's
// work costs, apart from the others'.
double threadCpuSeconds();

} // namespace orvane::bench
