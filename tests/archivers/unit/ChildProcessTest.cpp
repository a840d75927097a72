// The bounded child that runs the outside decoders: its limits hold, its
// output reaches us, and it is stopped when we say so.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ChildProcess.h"

using namespace archivers;
namespace fs = std::filesystem;

namespace {

class ChildProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vemo-child-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    ChildRun run(const char *program, std::vector<std::string> argv) const
    {
        ChildLimits limits;
        limits.wallMilliseconds = 10000;
        limits.cpuSeconds = 10;
        limits.maxFileSize = 1 << 20;
        limits.maxFolderBytes = 1 << 20;
        return ChildRun{findProgram(program), std::move(argv), m_folder, -1, limits};
    }
    std::string m_folder;
};

TEST_F(ChildProcess, OutputReachesTheSinkAndTheExitStatusComesBack)
{
    std::string output;
    const ChunkSink sink = [&](const char *data, size_t size) {
        output.append(data, size);
        return true;
    };
    EXPECT_EQ(runBounded(run("printf", {"printf", "a b\\n"}), &sink), 0);
    EXPECT_EQ(output, "a b\n");
    EXPECT_EQ(runBounded(run("false", {"false"})), 1);
    EXPECT_EQ(runBounded(run("sh", {"sh", "-c", "exit 3"})), 3);
}

// Each limit ends a run that would go on; none ends in success.
TEST_F(ChildProcess, EveryLimitStopsTheRun)
{
    struct Case {
        const char *label;
        ChildRun run;
    };
    ChildRun wall = run("sleep", {"sleep", "60"});
    wall.limits.wallMilliseconds = 200;
    ChildRun cpu = run("sha256sum", {"sha256sum", "/dev/zero"});
    cpu.limits.cpuSeconds = 1;
    ChildRun file = run("dd", {"dd", "if=/dev/zero", "of=big", "bs=64k", "count=1000"});
    // Many files, each within the limit, fill the folder past its own.
    ChildRun folder = run("sh", {"sh", "-c", "head -c 800000 /dev/zero >a; head -c 800000 /dev/zero >b; sleep 60"});
    ChildRun memory = run("sh", {"sh", "-c", "x=$(head -c 200000000 /dev/zero | tr '\\0' a); echo ${#x}"});
    memory.limits.maxMemory = 64 << 20;
    const Case cases[] = {{"wall clock", wall}, {"processor", cpu}, {"file size", file}, {"folder size", folder},
                          {"memory", memory}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto status = runBounded(c.run);
        EXPECT_TRUE(!status || *status != 0);
        std::error_code ec;
        EXPECT_LE(fs::exists(m_folder + "/big") ? fs::file_size(m_folder + "/big", ec) : 0, 1u << 20);
        for (const char *name : {"big", "a", "b"})
            fs::remove(m_folder + "/" + name, ec);
    }
}

TEST_F(ChildProcess, ASinkThatRefusesStopsAnEndlessWriter)
{
    size_t taken = 0;
    const ChunkSink sink = [&](const char *, size_t size) {
        taken += size;
        return taken < (1 << 20);
    };
    EXPECT_FALSE(runBounded(run("yes", {"yes"}), &sink).has_value());
    EXPECT_GE(taken, size_t(1) << 20);
}

// A program that asks for no shell gets none, and our descriptors do not reach it.
TEST_F(ChildProcess, TheProgramGetsOnlyItsOwnDescriptors)
{
    std::string output;
    const ChunkSink sink = [&](const char *data, size_t size) {
        output.append(data, size);
        return true;
    };
    ASSERT_EQ(runBounded(run("ls", {"ls", "/proc/self/fd"}), &sink), 0);
    EXPECT_EQ(output, "0\n1\n2\n3\n"); // 3: ls's own handle on the folder it lists
    EXPECT_FALSE(runBounded(run("no-such-program-here", {"x"})).has_value());
}

} // namespace
