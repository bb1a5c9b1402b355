#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/SerialQueue.h"

namespace {

// Jobs given from one thread run one at a time in the order given, however
// they are spread over the pool's threads and however long each takes.
TEST(SerialQueue, JobsRunOneAtATimeInOrder)
{
    SerialQueue queue;
    std::vector<int> order;
    std::atomic<int> inside{0}, most{0};
    for (int k = 0; k < 200; ++k) {
        queue.Push([&, k] {
            const int now = ++inside;
            most = std::max(most.load(), now);
            if (k % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            order.push_back(k);
            --inside;
        });
        if (k % 70 == 0) queue.Finish();  // the queue also runs dry and starts again
    }
    queue.Finish();
    ASSERT_EQ(order.size(), 200u);
    for (int k = 0; k < 200; ++k) EXPECT_EQ(order[k], k);
    EXPECT_EQ(most.load(), 1);
}

// A job that throws ends the queue: the jobs after it never run, Finish
// rethrows, and the queue can be used again afterwards.
TEST(SerialQueue, FailureDropsTheRestAndReachesFinish)
{
    SerialQueue queue;
    std::atomic<int> ran{0};
    queue.Push([&] { ++ran; });
    queue.Push([] { throw std::runtime_error("job"); });
    for (int k = 0; k < 10; ++k) queue.Push([&] { ++ran; });
    EXPECT_THROW(queue.Finish(), std::runtime_error);
    EXPECT_EQ(ran.load(), 1);
    queue.Push([&] { ++ran; });
    EXPECT_NO_THROW(queue.Finish());
    EXPECT_EQ(ran.load(), 2);
}

// Cancel waits for the job running and drops the ones queued behind it.
TEST(SerialQueue, CancelDropsWhatHasNotStarted)
{
    SerialQueue queue;
    std::atomic<bool> started{false}, cancelling{false};
    std::atomic<int> ran{0};
    // The first job runs on until the test is about to cancel, and a while
    // longer, so a busy machine cannot let it end before Cancel is called.
    queue.Push([&] {
        started = true;
        while (!cancelling) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ++ran;
    });
    for (int k = 0; k < 10; ++k) queue.Push([&] { ++ran; });
    while (!started) std::this_thread::yield();
    cancelling = true;
    queue.Cancel();
    EXPECT_EQ(ran.load(), 1);
}

}  // namespace
