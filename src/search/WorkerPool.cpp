/*
 * Keeps threads that sleep until run hands them a job, and run starts more when too few are free.
 * A thread is free while its job is empty; that field, ended and stopping change only under the
 * one mutex, which is released while a job runs. Each thread shares ownership of Core, so one
 * detached by the destructor still finds the mutex and its own record when its job returns.
 */
#include "search/WorkerPool.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Threads at most: a pool that lost many to dead mounts stops growing here.
constexpr int threadCap = 64;
// How long the pool's end waits for threads still busy.
constexpr auto joinGrace = std::chrono::milliseconds(300);

} // namespace

struct WorkerPool::Core {
    struct Thread {
        std::thread thread;
        std::function<void()> job; // set from the hand-over until the job has returned
        bool ended = false;
        std::condition_variable wake;
    };

    std::mutex mutex;
    std::condition_variable ends;
    std::vector<std::unique_ptr<Thread>> threads;
    bool stopping = false;

    static void loop(const std::shared_ptr<Core> &core, Thread *me)
    {
        std::unique_lock lock(core->mutex);
        for (;;) {
            me->wake.wait(lock, [&] { return me->job || core->stopping; });
            if (!me->job)
                break;
            // Copied, not moved: me->job must stay set so that run takes this thread for busy.
            std::function<void()> job = me->job;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            // Free again only once what the job held is let go.
            me->job = nullptr;
        }
        me->ended = true;
        core->ends.notify_all();
    }
};

WorkerPool::WorkerPool() : m_core(std::make_shared<Core>())
{
}

WorkerPool::~WorkerPool()
{
    Core &core = *m_core;
    std::unique_lock lock(core.mutex);
    core.stopping = true;
    for (auto &thread : core.threads)
        thread->wake.notify_one();
    core.ends.wait_for(lock, joinGrace, [&] {
        for (const auto &thread : core.threads) {
            if (!thread->ended)
                return false;
        }
        return true;
    });
    // Joining with the mutex held cannot deadlock: a thread sets ended under the mutex and does
    // not take it again.
    for (auto &thread : core.threads) {
        if (thread->ended)
            thread->thread.join();
        else
            thread->thread.detach();
    }
}

int WorkerPool::run(int count, const std::function<void(int)> &job)
{
    Core &core = *m_core;
    std::lock_guard lock(core.mutex);
    int started = 0;
    for (auto &thread : core.threads) {
        if (started == count)
            break;
        if (thread->job || thread->ended)
            continue;
        const int index = started++;
        thread->job = [job, index] { job(index); };
        thread->wake.notify_one();
    }
    // Indexes go on from those given to free threads. With 62 threads, all busy, run(4) starts two
    // more and returns 2; indexes 2 and 3 are not run.
    while (started < count && int(core.threads.size()) < threadCap) {
        auto thread = std::make_unique<Core::Thread>();
        const int index = started++;
        // Set before the thread starts, so its first wait finds the job without a wake-up.
        thread->job = [job, index] { job(index); };
        thread->thread = std::thread(Core::loop, m_core, thread.get());
        core.threads.push_back(std::move(thread));
    }
    return started;
}

int WorkerPool::threadCount() const
{
    std::lock_guard lock(m_core->mutex);
    return int(m_core->threads.size());
}
