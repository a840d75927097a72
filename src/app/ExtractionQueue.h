#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <QObject>

#include "util/ThreadMailbox.h"

// Runs the extractions of previews and double-clicks one at a time on a
// thread of its own, so that the window answers input however long a plugin
// takes; the end of each is reported on the owner's thread, in the order the
// jobs were queued.
class ExtractionQueue : public QObject {
public:
    using Job = std::function<void()>;  // runs on the queue's thread
    using Done = std::function<void()>; // runs on the owner's thread once the job has run

    explicit ExtractionQueue(QObject *parent = nullptr);
    // Drops the jobs not started and waits for the one running: a plugin's
    // call cannot be broken off. Closing the program mid-job ends it at once.
    ~ExtractionQueue() override;
    ExtractionQueue(const ExtractionQueue &) = delete;
    ExtractionQueue &operator=(const ExtractionQueue &) = delete;

    // A ticket that cancel takes while the job has not started.
    quint64 enqueue(Job job, Done done);
    // True when the job had not started: it never runs, and done is not called.
    bool cancel(quint64 ticket);
    // A job queued, running, or its end not yet reported.
    bool isBusy() const { return m_outstanding > 0; }

private:
    struct Entry {
        quint64 ticket;
        Job job;
        Done done;
    };
    void work();
    void reportDone(const Done &done);

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Entry> m_jobs;
    bool m_stop = false;
    quint64 m_nextTicket = 1;
    int m_outstanding = 0; // the owner's thread only
    ThreadMailbox m_ends;  // made on the owner's thread
    std::thread m_thread;
};
