#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include <QObject>

// Hands calls from any thread to the thread that made the mailbox, run from
// that thread's event loop in the order posted; dropped unrun when the
// mailbox goes first. The calls wait under a standard lock and only a
// wake-up goes through Qt's queue, by name: ThreadSanitizer cannot see the
// locks inside an uninstrumented Qt, so a call carried by Qt's queue itself
// looked like a race.
class ThreadMailbox : public QObject {
    Q_OBJECT
public:
    ThreadMailbox() = default;

    // Any thread.
    void post(std::function<void()> call);

private:
    Q_INVOKABLE void deliver();

    std::mutex m_lock;
    std::deque<std::function<void()>> m_calls;
    bool m_woken = false;
};
