/*
 * Keeps a queue of jobs for one thread, which is started by the first post; a single condition
 * variable announces new jobs, finished jobs and the end.
 */
#include "viewer/SerialWorker.h"

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { runJobs(); });
    }
    m_changed.notify_all();
}

void SerialWorker::waitForDone()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_running; });
}

void SerialWorker::runJobs()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_jobs.empty() || m_ending; });
        // Ending alone does not stop the loop: jobs still queued run first.
        if (m_jobs.empty())
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        lock.unlock();
        job();
        // What the job captured is destroyed unlocked, and before waitForDone can return.
        job = nullptr;
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}
