#pragma once
#include <cstddef>
#include <functional>

// Runs work(i) for every i in [0, count) on up to `threads` threads (the
// calling thread among them) and returns when all are done. Items are handed
// out one at a time, so uneven items balance; work must not touch shared
// mutable state. An exception thrown by work is rethrown here after all
// threads have stopped.
void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work);

// The number of threads worth using: the CPUs the calling thread may run on
// (at least 1).
unsigned HardwareThreads();
