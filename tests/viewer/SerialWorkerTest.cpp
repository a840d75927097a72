#include "viewer/SerialWorker.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Jobs run off the poster's thread, one at a time and in order; waiting for
// them returns after the last, also when one is still running.
TEST(SerialWorker, RunsJobsInOrderOffTheCallersThreadAndWaitsForThem)
{
    SerialWorker worker;
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    std::thread::id jobThread;
    for (int i = 0; i < 50; ++i) {
        worker.post([&, i] {
            overlapped |= running.fetch_add(1) != 0;
            if (i == 0) {
                jobThread = std::this_thread::get_id();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    worker.waitForDone();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_NE(jobThread, std::this_thread::get_id());
}

// Ending the worker runs what was posted before it joins.
TEST(SerialWorker, EndingRunsWhatIsStillPosted)
{
    int ran = 0;
    {
        SerialWorker worker;
        for (int i = 0; i < 10; ++i)
            worker.post([&ran] { ++ran; });
    }
    EXPECT_EQ(ran, 10);
}
