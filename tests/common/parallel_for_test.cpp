/*
 * Checks that ParallelFor calls its function once per index, also with no items or more threads
 * than items, and passes an exception on to its caller. HardwareThreads() must follow the calling
 * thread's CPU affinity, which the last test narrows and then restores.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <stdexcept>
#include <vector>

#include "common/ParallelFor.h"

namespace {

TEST(ParallelFor, EveryItemExactlyOnceForAnyThreadCount)
{
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        for (size_t count : {size_t(0), size_t(1), size_t(5), size_t(1000)}) {
            std::vector<std::atomic<int>> seen(count);
            ParallelFor(count, threads, [&](size_t i) { seen[i]++; });
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(seen[i].load(), 1) << "item " << i << " with " << threads << " threads";
        }
    }
}

TEST(ParallelFor, ExceptionReachesTheCaller)
{
    EXPECT_THROW(ParallelFor(100, 4, [](size_t i) { if (i == 37) throw std::runtime_error("x"); }),
                 std::runtime_error);
}

TEST(ParallelFor, ThreadsWorthUsingAreTheCpusThisThreadMayRunOn)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one CPU: no narrower set to try";
    EXPECT_EQ(HardwareThreads(), unsigned(CPU_COUNT(&all)));

    // As taskset or a container's cpuset would: two of the CPUs.
    cpu_set_t two;
    CPU_ZERO(&two);
    // Keeps the two lowest CPUs the thread may use: from {2, 5, 7} it takes 2 and 5.
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const unsigned narrowed = HardwareThreads();
    // Restored before the count is checked, so that later tests in this process do not inherit the
    // two-CPU set.
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(narrowed, 2u);
}

}  // namespace
