#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
