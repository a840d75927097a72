// The walk's worker threads: taken again once free, started anew while one
// is held, and a held one does not keep the pool's end waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "search/WorkerPool.h"

namespace {

TEST(WorkerPool, AHeldThreadIsReplacedAndLetGoAtTheEnd)
{
    auto pool = std::make_unique<WorkerPool>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto jobEnded = std::make_shared<std::promise<void>>();
    std::future<void> ended = jobEnded->get_future();
    // A job held as a dead mount would hold it; what it uses it owns.
    ASSERT_EQ(pool->run(1, [released, jobEnded](int) {
        released.wait();
        jobEnded->set_value();
    }), 1);

    // Meanwhile a search gets threads of its own.
    std::promise<void> bothRan;
    std::atomic<int> ran{0};
    EXPECT_EQ(pool->run(2, [&](int) {
        if (++ran == 2)
            bothRan.set_value();
    }), 2);
    bothRan.get_future().wait();
    EXPECT_EQ(pool->threadCount(), 3);

    // The end joins the free threads and lets the held one go.
    pool.reset();
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

} // namespace
