/*
 * Hands out indices to short-lived threads through one shared counter, while the calling thread
 * works alongside them and joins them before returning. Chunked runs go through the same loop,
 * with the chunk number as the index and the bounds computed from it. The thread limit is
 * process-wide and read only by the CPU query; the loops obey the count they are passed.
 */
#include "common/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace {
std::atomic<unsigned> threadLimit{0};
}  // namespace

unsigned HardwareThreads()
{
    const unsigned limit = threadLimit.load();
    if (limit > 0)
        return limit;
    // The CPUs this process may run on: taskset, cgroup cpusets and container
    // limits narrow it below the machine's count. Beyond 1024 CPUs the call
    // fails and the machine's count stands in.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

void SetThreadLimit(unsigned threads) { threadLimit = threads; }

void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work)
{
    // Never more threads than items: 3 items with 8 threads start 2 helpers, the caller being the
    // third. The guards keep 0 - 1 from wrapping.
    const size_t helpers = std::min<size_t>(threads > 0 ? threads - 1 : 0, count > 0 ? count - 1 : 0);
    if (helpers == 0) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto run = [&] {
        for (size_t i; !failed.load() && (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                // An exception leaving a std::thread would end the process, so the first is kept
                // for the caller and later ones are dropped.
                std::lock_guard<std::mutex> lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread& t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

size_t ChunkCount(size_t count, unsigned threads, size_t minChunk)
{
    if (count == 0) return 0;
    // Rounding down keeps chunks from falling below minChunk: 10 items with minChunk 4 allow 2
    // chunks of 5.
    const size_t byCount = std::max<size_t>(1, count / std::max<size_t>(1, minChunk));
    return std::min<size_t>(byCount, std::max(1u, threads));
}

size_t ParallelChunks(size_t count, unsigned threads, size_t minChunk,
                      const std::function<void(size_t chunk, size_t begin, size_t end)>& work)
{
    const size_t chunks = ChunkCount(count, threads, minChunk);
    ParallelFor(chunks, threads, [&](size_t c) { work(c, c == 0 ? 0 : ChunkEnd(count, chunks, c - 1), ChunkEnd(count, chunks, c)); });
    return chunks;
}
