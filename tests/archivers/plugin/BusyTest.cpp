// GetRunning is non-zero while another caller is inside a plugin call.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "Plugin.h"
#include "TestFolder.h"

namespace {

// Holds the first call that reaches the hook until the test lets it go.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;

    static void hold(void *context)
    {
        auto *gate = static_cast<Gate *>(context);
        std::unique_lock guard(gate->lock);
        gate->entered = true;
        gate->changed.notify_all();
        gate->changed.wait(guard, [gate] { return gate->released; });
    }
};

TEST(PluginBusy, GetRunningIsNonZeroWhileAnotherThreadIsInACall)
{
    TestFolder folder;
    const std::string archive = testsupport::makeZip(folder.path(), "a.zip", testsupport::sampleMembers());
    const Plugin &plugin = pluginFor("zip");
    ASSERT_NE(plugin.setCallHook, nullptr);
    EXPECT_EQ(plugin.getRunning(), 0);

    Gate gate;
    plugin.setCallHook(&Gate::hold, &gate);
    HARC opened = 0;
    std::thread caller([&] { opened = plugin.openArchive(0, archive.c_str(), 0); });
    {
        std::unique_lock guard(gate.lock);
        gate.changed.wait(guard, [&] { return gate.entered; });
    }
    EXPECT_NE(plugin.getRunning(), 0);
    plugin.setCallHook(nullptr, nullptr);
    {
        std::lock_guard guard(gate.lock);
        gate.released = true;
    }
    gate.changed.notify_all();
    caller.join();

    EXPECT_EQ(plugin.getRunning(), 0);
    ASSERT_NE(opened, 0u);
    EXPECT_EQ(plugin.closeArchive(opened), 0);
    // Each plugin keeps its own count.
    EXPECT_EQ(pluginFor("lzh").getRunning(), 0);
}

} // namespace
