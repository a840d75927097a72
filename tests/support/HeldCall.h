#pragma once

#include <condition_variable>
#include <mutex>

namespace testsupport {

// Holds a plugin call made on another thread inside the plugin's call hook
// until released.
struct HeldCall {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;

    static void hold(void *context)
    {
        auto *call = static_cast<HeldCall *>(context);
        std::unique_lock guard(call->lock);
        call->entered = true;
        call->changed.notify_all();
        call->changed.wait(guard, [call] { return call->released; });
    }
    void waitUntilEntered()
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [this] { return entered; });
    }
    void release()
    {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
};

} // namespace testsupport
