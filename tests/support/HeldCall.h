#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace testsupport {

// Holds a plugin call made on another thread inside the plugin's call hook
// until released (or, given patience, until that has passed, so that a test
// whose call is made on its own thread fails instead of hanging).
struct HeldCall {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    bool held = false; // a call is inside the hook now
    std::thread::id enteredOn;
    std::optional<std::chrono::milliseconds> patience;

    static void hold(void *context)
    {
        auto *call = static_cast<HeldCall *>(context);
        std::unique_lock guard(call->lock);
        call->entered = true;
        call->held = true;
        call->enteredOn = std::this_thread::get_id();
        call->changed.notify_all();
        const auto isReleased = [call] { return call->released; };
        if (call->patience)
            call->changed.wait_for(guard, *call->patience, isReleased);
        else
            call->changed.wait(guard, isReleased);
        call->held = false;
    }
    // False when, given patience, no call came within it.
    bool waitUntilEntered()
    {
        std::unique_lock guard(lock);
        const auto isEntered = [this] { return entered; };
        if (patience)
            return changed.wait_for(guard, *patience, isEntered);
        changed.wait(guard, isEntered);
        return true;
    }
    bool isHeld()
    {
        std::lock_guard guard(lock);
        return held;
    }
    void release()
    {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
};

} // namespace testsupport
