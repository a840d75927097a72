#pragma once

namespace archivers {

// A test hook run inside every counted call, while GetRunning is non-zero.
using CallHook = void (*)(void *context);
void setCallHook(CallHook hook, void *context);

// Counts the calls in progress: GetRunning is non-zero while any runs.
class CallGuard {
public:
    CallGuard();
    ~CallGuard();
    CallGuard(const CallGuard &) = delete;
    CallGuard &operator=(const CallGuard &) = delete;
};

int callsInProgress();

} // namespace archivers
