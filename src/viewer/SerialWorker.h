#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs jobs one at a time, in the order they were posted, on a thread of its
// own. Standard threads and locks rather than Qt's pool: ThreadSanitizer
// sees their hand-offs, and cannot see inside an uninstrumented Qt.
class SerialWorker {
public:
    SerialWorker() = default;
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;
    // Runs what is still posted, then joins the thread.
    ~SerialWorker();

    void post(std::function<void()> job);
    // Returns once every job posted so far has run.
    void waitForDone();

private:
    void runJobs();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false;
    bool m_ending = false;
    std::thread m_thread;
};
