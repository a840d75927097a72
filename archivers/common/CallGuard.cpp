#include "CallGuard.h"

#include <atomic>

namespace archivers {
namespace {

std::atomic<int> g_calls{0};
std::atomic<CallHook> g_hook{nullptr};
std::atomic<void *> g_hookContext{nullptr};
// The hook may call the plugin again; only the outermost call runs it.
thread_local int t_depth = 0;

} // namespace

void setCallHook(CallHook hook, void *context)
{
    g_hookContext.store(context);
    g_hook.store(hook);
}

CallGuard::CallGuard()
{
    g_calls.fetch_add(1);
    if (t_depth++ == 0)
        if (CallHook hook = g_hook.load())
            hook(g_hookContext.load());
}

CallGuard::~CallGuard()
{
    --t_depth;
    g_calls.fetch_sub(1);
}

int callsInProgress()
{
    return g_calls.load();
}

} // namespace archivers
