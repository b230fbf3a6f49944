#pragma once

#include <ctime>

namespace testclock
{

// CPU time of the calling thread in seconds: a preemption by another process does not
// count, so the benchmarks measure their own work on a shared machine.
inline double threadSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

} // namespace testclock
