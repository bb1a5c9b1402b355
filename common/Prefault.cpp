#include "common/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "common/ParallelFor.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, which is fine
#endif

namespace {
// Below this the faults cost less than asking. At most eight threads: eight
// filled a 1.4-million-facet mesh's pages faster than four (its reading took
// 17-22 ms instead of 25-27 ms, measured); more were not tried, and the
// kernel's own locks once made more than four slower on an older kernel.
constexpr size_t kMinBytes = size_t(8) << 20;
constexpr unsigned kMaxThreads = 8;
}  // namespace

void PrefaultForWriting(void* begin, size_t bytes, unsigned threads)
{
    if (bytes < kMinBytes)
        return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(begin) + bytes) / page * page;
    if (end <= first)
        return;
    const size_t pages = (end - first) / page;
    ParallelChunks(pages, std::min(threads, kMaxThreads), 1, [&](size_t, size_t from, size_t to) {
        madvise(reinterpret_cast<void*>(first + from * page), (to - from) * page, MADV_POPULATE_WRITE);
    });
}
