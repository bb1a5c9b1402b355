#pragma once
#include <cstddef>
#include <functional>
#include <future>

// Runs work(i) for every i in [0, count) on up to `threads` threads (the
// calling thread among them) and returns when all are done. Items are handed
// out one at a time, so uneven items balance; work must not touch shared
// mutable state. An exception thrown by work is rethrown here after all
// threads have stopped. The other threads come from one pool for the whole
// process, started on first need and parked between calls; they join while
// items are left, so few items of little work keep most of them asleep.
// Calls may nest and may come from several threads at once.
void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work);

// Runs task on a thread of the same pool, at once (the pool grows by one
// when every thread is busy), and returns its future: get() waits for it and
// rethrows what it threw.
std::future<void> RunInBackground(std::function<void()> task);

// Splits [0, count) into contiguous chunks in order, at most one per thread
// and none smaller than minChunk (but one chunk at least when count > 0), and
// runs work(chunk, begin, end) for each. Returns the number of chunks, so the
// caller can size per-chunk results before the call with ChunkCount.
size_t ParallelChunks(size_t count, unsigned threads, size_t minChunk,
                      const std::function<void(size_t chunk, size_t begin, size_t end)>& work);
size_t ChunkCount(size_t count, unsigned threads, size_t minChunk);
// Where chunk c of `chunks` ends (chunk c starts where c - 1 ends, chunk 0 at 0):
// the split ParallelChunks uses, for callers that need it before or after.
inline size_t ChunkEnd(size_t count, size_t chunks, size_t c) { return count * (c + 1) / chunks; }

// The number of threads worth using: the CPUs the calling thread may run on
// (at least 1), or the limit set below.
unsigned HardwareThreads();
// Caps what HardwareThreads returns (0 lifts the cap): the reading and
// indexing of models use it as the conversion does.
void SetThreadLimit(unsigned threads);
