// arj(1) runs bounded: corrupt data that makes it spin ends in a failed
// command, and neither arj nor its staging folder outlives us.
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ArchiveFixtures.h"
#include "CommandLines.h"
#include "Plugin.h"
#include "TestFolder.h"
#include "platform/LittleEndian.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Processes whose command line names something under folder.
int processesUsing(const std::string &folder)
{
    int count = 0;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        count += cmdline.find(folder) != std::string::npos ? 1 : 0;
    }
    return count;
}

template <typename Condition>
bool waitUntil(Condition condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

bool isEmptyFolder(const std::string &path)
{
    return fs::is_directory(path) && fs::is_empty(path);
}

class ArjLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char *old = getenv("TMPDIR"))
            m_savedTmp = old;
        fs::create_directories(staging());
        setenv("TMPDIR", staging().c_str(), 1);
        setenv("VEMO_ARCHIVER_CHILD_BASE_MS", "300", 1);
    }
    void TearDown() override
    {
        unsetenv("VEMO_ARCHIVER_CHILD_BASE_MS");
        if (m_savedTmp)
            setenv("TMPDIR", m_savedTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::string staging() const { return m_folder / "tmp"; }

    TestFolder m_folder;
    std::optional<std::string> m_savedTmp;
};

TEST_F(ArjLimits, SpinningArjIsStoppedAndLeavesNothing)
{
    const std::string archive = makeSpinningArj(m_folder.path());
    ASSERT_FALSE(archive.empty());
    const std::string target = m_folder / "out";
    EXPECT_NE(pluginFor("arj").command(extractLine("arj", archive, target, "zeros.bin")), 0);
    EXPECT_FALSE(fs::exists(target / fs::path("zeros.bin")));
    EXPECT_TRUE(isEmptyFolder(staging()));
    EXPECT_EQ(processesUsing(staging()), 0);
    // A sound archive of the same kind still extracts under the short limit.
    const std::string good = makeArj(m_folder.path(), "good.arj", {{"zeros.bin", std::string(10000, '\0')}});
    EXPECT_EQ(pluginFor("arj").command(extractLine("arj", good, target, "zeros.bin")), 0);
    EXPECT_EQ(readFile(target + "/zeros.bin"), std::string(10000, '\0'));
}

// The program ends at once on SIGTERM as on SIGKILL, also in the middle of
// an extraction; arj must not keep it, or the disk, busy after that.
TEST_F(ArjLimits, ArjAndItsStagingDieWithTheCaller)
{
    const std::string archive = makeSpinningArj(m_folder.path());
    ASSERT_FALSE(archive.empty());
    const Plugin &arj = pluginFor("arj");
    ASSERT_TRUE(arj.loaded());
    setenv("VEMO_ARCHIVER_CHILD_BASE_MS", "600000", 1);
    const std::string line = extractLine("arj", archive, m_folder / "out", "zeros.bin");
    for (int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        const pid_t caller = fork();
        ASSERT_GE(caller, 0);
        if (caller == 0)
            _exit(arj.command(line));
        const bool started = waitUntil([&] { return processesUsing(staging()) > 0; });
        kill(caller, signal);
        int status = 0;
        waitpid(caller, &status, 0);
        ASSERT_TRUE(started);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_TRUE(waitUntil([&] { return processesUsing(staging()) == 0; }));
        EXPECT_TRUE(waitUntil([&] { return isEmptyFolder(staging()); }));
    }
}

// A header claiming 0xFFFFFFFF bytes once had arj write 4 GB into staging;
// what a 200-byte archive can hold is far less, and nothing is written.
TEST_F(ArjLimits, AHeaderThatClaimsMoreThanTheArchiveHoldsIsRefused)
{
    const std::string archive = makeLyingArj(m_folder.path());
    ASSERT_FALSE(archive.empty());
    auto entries = pluginFor("arj").list(archive);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].size, 0xFFFFFFFFu);
    const std::string target = m_folder / "out";
    EXPECT_EQ(pluginFor("arj").command(extractLine("arj", archive, target, "a.txt")), 5);
    EXPECT_FALSE(fs::exists(target + "/a.txt"));
    EXPECT_TRUE(isEmptyFolder(staging()));
}

// The first volume of a split file holds a part whose own CRC and sizes are
// whole: arj x writes that part, and so do we.
TEST_F(ArjLimits, APartThatGoesOnInTheNextVolumeExtractsAsArjDoes)
{
    const std::string source = m_folder / "src";
    fs::create_directories(source);
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += std::to_string(i) + "\n";
    ASSERT_TRUE(writeFile(source + "/big.txt", text));
    ASSERT_TRUE(writeFile(source + "/s.txt", "small\n"));
    ASSERT_TRUE(runProgram({"arj", "a", "-y", "-v60k", "vol.arj", "s.txt", "big.txt"}, source));
    const std::string reference = m_folder / "ref";
    fs::create_directories(reference);
    fs::copy_file(source + "/vol.arj", reference + "/vol.arj");
    ASSERT_TRUE(runProgram({"arj", "x", "-y", "vol.arj"}, reference));
    const std::string expected = readFile(reference + "/big.txt");
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), text.size());
    const std::string target = m_folder / "out";
    for (const char *name : {"big.txt", "s.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pluginFor("arj").command(extractLine("arj", source + "/vol.arj", target, name)), 0);
        EXPECT_EQ(readFile(target + "/" + name), readFile(reference + "/" + name));
    }
}

} // namespace
