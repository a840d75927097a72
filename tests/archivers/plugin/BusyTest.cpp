// GetRunning is non-zero while another caller is inside a plugin call.
#include <thread>

#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "HeldCall.h"
#include "Plugin.h"
#include "TestFolder.h"

namespace {

TEST(PluginBusy, GetRunningIsNonZeroWhileAnotherThreadIsInACall)
{
    TestFolder folder;
    const std::string archive = testsupport::makeZip(folder.path(), "a.zip", testsupport::sampleMembers());
    const Plugin &plugin = pluginFor("zip");
    // Without the hook the call below could not be held open, and the test would have nothing to
    // observe.
    ASSERT_NE(plugin.setCallHook, nullptr);
    EXPECT_EQ(plugin.getRunning(), 0);

    testsupport::HeldCall call;
    plugin.setCallHook(&testsupport::HeldCall::hold, &call);
    HARC opened = 0;
    std::thread caller([&] { opened = plugin.openArchive(0, archive.c_str(), 0); });
    // Otherwise getRunning might be read before the thread has entered the plugin.
    call.waitUntilEntered();
    // Not an ASSERT: returning here would destroy a thread not yet joined, which ends the program.
    EXPECT_NE(plugin.getRunning(), 0);
    // Removed before the release, so closeArchive below is not held as well.
    plugin.setCallHook(nullptr, nullptr);
    call.release();
    caller.join();

    EXPECT_EQ(plugin.getRunning(), 0);
    ASSERT_NE(opened, 0u);
    EXPECT_EQ(plugin.closeArchive(opened), 0);
    // Each plugin keeps its own count.
    EXPECT_EQ(pluginFor("lzh").getRunning(), 0);
}

} // namespace
