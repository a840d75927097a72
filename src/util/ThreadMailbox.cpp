/*
 * Post queues calls under a lock and sends one wake-up for a burst; deliver then runs them one by
 * one, unlocked, until the queue is empty.
 */
#include "util/ThreadMailbox.h"

#include <QMetaObject>
#include <QPointer>

#include <utility>

void ThreadMailbox::post(std::function<void()> call)
{
    bool wake = false;
    {
        std::lock_guard guard(m_lock);
        m_calls.push_back(std::move(call));
        wake = !std::exchange(m_woken, true);
    }
    if (wake)
        QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

void ThreadMailbox::deliver()
{
    // A call may end the mailbox's owner, and the mailbox with it.
    const QPointer<ThreadMailbox> alive(this);
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard guard(m_lock);
            if (m_calls.empty()) {
                // Cleared under the lock that saw the queue empty, so the next post sends a new
                // wake-up.
                m_woken = false;
                return;
            }
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        call();
        if (!alive)
            return;
    }
}
