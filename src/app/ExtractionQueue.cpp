/*
 * A single worker thread takes jobs from the front of m_jobs and posts each end to m_ends, which
 * runs done on the owner's thread. m_lock guards m_jobs and m_stop; m_outstanding needs no lock
 * because only the owner's thread touches it.
 */
#include "app/ExtractionQueue.h"


ExtractionQueue::ExtractionQueue(QObject *parent) : QObject(parent), m_thread([this] { work(); }) {}

ExtractionQueue::~ExtractionQueue()
{
    {
        std::lock_guard guard(m_lock);
        // Set under the lock, so that the worker cannot miss it between testing its condition and
        // going to sleep.
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

quint64 ExtractionQueue::enqueue(Job job, Done done)
{
    quint64 ticket;
    {
        std::lock_guard guard(m_lock);
        ticket = m_nextTicket++;
        m_jobs.push_back({ticket, std::move(job), std::move(done)});
    }
    ++m_outstanding;
    m_wake.notify_one();
    return ticket;
}

bool ExtractionQueue::cancel(quint64 ticket)
{
    std::lock_guard guard(m_lock);
    const auto found = std::find_if(m_jobs.begin(), m_jobs.end(), [ticket](const Entry &e) { return e.ticket == ticket; });
    // A job the worker has already taken is no longer in the deque, so it counts as started.
    if (found == m_jobs.end())
        return false;
    m_jobs.erase(found);
    --m_outstanding;
    return true;
}

void ExtractionQueue::work()
{
    for (;;) {
        Entry entry;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            entry = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Run without the lock, so enqueue and cancel do not wait for a long extraction.
        entry.job();
        // Dropped unread when the queue is gone before its owner's loop runs.
        m_ends.post([this, done = std::move(entry.done)] { reportDone(done); });
    }
}

void ExtractionQueue::reportDone(const Done &done)
{
    // Lowered before done, which therefore finds isBusy false when this was the last job.
    --m_outstanding;
    if (done)
        done();
}
