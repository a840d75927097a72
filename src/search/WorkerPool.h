#pragma once

#include <functional>
#include <memory>

// The walk's worker threads, owned by one walker for its life: each search
// borrows some and gives them back when its job returns. A thread a dead
// mount holds in a system call past the end of a search comes back once the
// call returns; until then the pool starts another in its place.
class WorkerPool {
public:
    WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;
    // Stops and joins every thread. One still held by the system past a
    // short grace is let go: it holds only what its job shares with it, and
    // it ends with the process if its call never returns.
    ~WorkerPool();

    // Runs job(index), index 0 to count - 1, on count threads of the pool,
    // starting threads where none is free; gives how many run it, fewer than
    // count only at the pool's cap on threads.
    int run(int count, const std::function<void(int)> &job);

    // Threads that exist, free or busy; for tests.
    int threadCount() const;

private:
    struct Core;
    std::shared_ptr<Core> m_core;
};
