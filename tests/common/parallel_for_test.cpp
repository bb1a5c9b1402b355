#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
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

// The pool's threads are shared: passes nested in passes, passes started from
// several threads at once and background tasks all finish, each item once.
TEST(ParallelFor, NestedAndConcurrentPassesShareThePool)
{
    constexpr size_t kOuter = 16, kInner = 200;
    std::vector<std::atomic<int>> seen(kOuter * kInner * 3);
    auto pass = [&](size_t base) {
        ParallelFor(kOuter, 8, [&](size_t i) {
            ParallelFor(kInner, 4, [&](size_t j) { seen[base + i * kInner + j]++; });
        });
    };
    std::future<void> task = RunInBackground([&] { pass(0); });
    std::thread other([&] { pass(kOuter * kInner); });
    pass(2 * kOuter * kInner);
    other.join();
    task.get();
    for (size_t k = 0; k < seen.size(); ++k)
        ASSERT_EQ(seen[k].load(), 1) << "item " << k;
}

// A background task waited for by a pass's item still runs: the pool grows
// rather than leave it queued behind busy helpers.
TEST(ParallelFor, BackgroundTaskRunsWhileEveryHelperWaits)
{
    std::atomic<int> ran{0};
    ParallelFor(8, 8, [&](size_t) {
        RunInBackground([&] { ran++; }).get();
    });
    EXPECT_EQ(ran.load(), 8);
    std::future<void> failing = RunInBackground([] { throw std::runtime_error("task"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
}

// A child of fork has none of the parent's pool threads; its passes must
// still finish, on threads of its own.
TEST(ParallelFor, ChildOfForkStillRunsPasses)
{
    std::atomic<int> warm{0};
    ParallelFor(64, 4, [&](size_t) { warm++; });  // the parent's pool is running
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<std::atomic<int>> seen(1000);
        ParallelFor(seen.size(), 4, [&](size_t i) { seen[i]++; });
        for (auto& s : seen)
            if (s.load() != 1) _exit(1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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
