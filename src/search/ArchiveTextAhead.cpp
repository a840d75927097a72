/*
 * Searches archives on pool workers while a walk goes on, so that results may be ready when the
 * walk asks for them. Adding queues a job; a worker takes it, searches without holding the lock,
 * then stores the result and wakes the waiters. Queue, flags and results sit in a shared state
 * owned jointly by this object and its workers, so destruction tells them to stop without waiting
 * for them.
 */
#include "search/ArchiveTextAhead.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "archive/ArchiveEntryReader.h"
#include "search/ArchiveText.h"
#include "search/ContainedText.h"
#include "search/NamePattern.h"
#include "search/WorkerPool.h"

namespace {
// How often a waiting walk lets its window answer.
constexpr auto waitSlice = std::chrono::milliseconds(10);
} // namespace

// Path and plugin are set before the job is queued and not changed after, so the worker reads them
// without the lock. Joint ownership keeps the job valid if the walk gives up on it.
struct ArchiveTextAhead::Job {
    QByteArray rawPath;
    ArchiverDll dll;
    bool done = false; // guarded by Shared::mutex, as is found
    ArchiveText::Found found;
};

struct ArchiveTextAhead::Shared {
    explicit Shared(Settings settings) : settings(std::move(settings)) {}

    static void work(const std::shared_ptr<Shared> &shared);
    std::shared_ptr<Job> next();

    const Settings settings;
    std::mutex mutex;
    std::condition_variable added;
    std::condition_variable finished;
    std::deque<std::shared_ptr<Job>> queue;
    std::atomic<bool> stop{false};
};

// Each worker its own text (its buffer) and readers (the plugins, loaded once).
void ArchiveTextAhead::Shared::work(const std::shared_ptr<Shared> &shared)
{
    ContainedText text(shared->settings.text, shared->settings.matching);
    const NamePattern names(shared->settings.namePattern, shared->settings.matching.nameFolding());
    std::map<std::string, std::optional<ArchiveEntryReader>> readers;
    ArchiveText::Reading reading;
    // With no function set, every entry is read without asking for its name.
    if (!names.matchesEverything())
        reading.wanted = [&names](const QString &name) { return names.matches(name); };
    reading.stop = [&shared] { return shared->stop.load(std::memory_order_relaxed); };
    while (std::shared_ptr<Job> job = shared->next()) {
        auto reader = readers.find(job->dll.prefix);
        // A plugin that gave no reader is remembered as well, so each worker looks it up once.
        if (reader == readers.end())
            reader = readers.emplace(job->dll.prefix, ArchiveEntryReader::find(job->dll)).first;
        ArchiveText::Found found;
        // Without a reader the job still finishes, with an empty result; otherwise take would go
        // on waiting for it.
        if (reader->second)
            found = ArchiveText::entriesAndListing(text, *reader->second, job->rawPath, reading);
        std::lock_guard lock(shared->mutex);
        job->found = std::move(found);
        job->done = true;
        // Wakes all waiters, since each waits for its own job.
        shared->finished.notify_all();
    }
}

std::shared_ptr<ArchiveTextAhead::Job> ArchiveTextAhead::Shared::next()
{
    std::unique_lock lock(mutex);
    added.wait(lock, [this] { return stop.load(std::memory_order_relaxed) || !queue.empty(); });
    // Stop goes before the queue: jobs still waiting are left undone, and the null ends the
    // worker's loop.
    if (stop.load(std::memory_order_relaxed))
        return nullptr;
    std::shared_ptr<Job> job = std::move(queue.front());
    queue.pop_front();
    return job;
}

ArchiveTextAhead::ArchiveTextAhead(Settings settings) : m_shared(std::make_shared<Shared>(std::move(settings)))
{
    const int workers = std::max(1, m_shared->settings.workers);
    // The lambda holds its own pointer to the shared state, which therefore lasts until the last
    // worker has returned.
    m_running = m_shared->settings.pool->run(workers, [shared = m_shared](int) { Shared::work(shared); }) > 0;
}

ArchiveTextAhead::~ArchiveTextAhead()
{
    // Under the lock, the flag cannot change between a worker's test and its sleep, which would
    // lose the wake-up. A search under way sees the flag at its next chunk.
    std::lock_guard lock(m_shared->mutex);
    m_shared->stop.store(true, std::memory_order_relaxed);
    m_shared->added.notify_all();
}

std::shared_ptr<ArchiveTextAhead::Job> ArchiveTextAhead::add(QByteArray rawPath, const ArchiverDll &dll)
{
    auto job = std::make_shared<Job>();
    job->rawPath = std::move(rawPath);
    job->dll = dll;
    std::lock_guard lock(m_shared->mutex);
    m_shared->queue.push_back(job);
    m_shared->added.notify_one();
    return job;
}

std::optional<ArchiveText::Found> ArchiveTextAhead::take(const std::shared_ptr<Job> &job,
                                                         const std::function<bool()> &whileWaiting)
{
    for (;;) {
        {
            std::unique_lock lock(m_shared->mutex);
            // Moves the result out, so a job is taken only once.
            if (m_shared->finished.wait_for(lock, waitSlice, [&] { return job->done; }))
                return std::move(job->found);
        }
        // Called after the lock is released, so workers can deliver meanwhile. Giving up does not
        // cancel the job.
        if (whileWaiting && !whileWaiting())
            return std::nullopt;
    }
}
