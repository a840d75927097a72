// Entries in the old ZIP and RAR methods libarchive lists but cannot decode
// come out byte for byte under the names the listing gives, whatever bytes
// those names hold; what no decoder gives is refused and leaves nothing.
// Reduce is ours (ZipReduce), the others Debian's 7z and unar.
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "CommandLines.h"
#include "OldMethodArchives.h"
#include "Plugin.h"
#include "TestFolder.h"
#include "WithoutDecoders.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Bytes of every value, DLE (144) among them, and a second member whose
// name is no text in any code page: Shift_JIS 0x95 0x5C, a lone 0x80, a line
// break and a quote.
std::string firstData()
{
    std::string data;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            data += char(b);
    return data + "and some text at the end\n";
}

const std::vector<OldMember> kMembers = {
    {"a.txt", firstData()},
    {std::string("d\\\x95\x5C\x80\n\"q.txt"), "second\n"},
};

std::string deflate64Zip(const std::string &folder)
{
    const std::string source = folder + "/src";
    fs::create_directories(source);
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i % 97) + "\n";
    if (!writeFile(source + "/a.txt", text) || !writeFile(source + "/b.txt", "second\n"))
        return {};
    const std::string archive = folder + "/d64.zip";
    return runProgram({"7z", "a", "-tzip", "-mm=Deflate64", archive, "a.txt", "b.txt"}, source) ? archive : "";
}

struct Case {
    const char *label;
    const char *kind;
    std::function<std::string(const std::string &)> make;
};

const Case kCases[] = {
    {"zip shrink", "zip", [](const std::string &d) { return makeOldMethodZip(d, "s.zip", OldZipMethod::Shrink, kMembers); }},
    {"zip reduce", "zip", [](const std::string &d) { return makeOldMethodZip(d, "r.zip", OldZipMethod::Reduce4, kMembers); }},
    {"zip implode", "zip", [](const std::string &d) { return makeOldMethodZip(d, "i.zip", OldZipMethod::Implode, kMembers); }},
    {"zip deflate64", "zip", deflate64Zip},
    {"rar 2.0", "rar", [](const std::string &d) { return makeRar20(d, "r.rar", kMembers); }},
};

TEST(PluginOldMethods, EveryEntryComesOutUnderItsListedName)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        const std::string archive = c.make(folder.path());
        ASSERT_FALSE(archive.empty());
        const Plugin &plugin = pluginFor(c.kind);
        auto entries = plugin.list(archive);
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 2u);
        for (const ListedEntry &e : *entries) {
            SCOPED_TRACE(e.name);
            const std::string target = folder / "one";
            fs::remove_all(target);
            ASSERT_EQ(plugin.command(extractLine(c.kind, archive, target, e.name)), 0);
            EXPECT_EQ(regularFilesUnder(target), std::set<std::string>{e.name});
            EXPECT_EQ(readFile(target + "/" + e.name).size(), e.size);
        }
        const std::string all = folder / "all";
        ASSERT_EQ(plugin.command(extractLine(c.kind, archive, all, "*.*")), 0);
        EXPECT_EQ(regularFilesUnder(all).size(), 2u);
        if (std::string(c.label) != "zip deflate64") {
            EXPECT_EQ(readFile(all + "/a.txt"), firstData());
        }
    }
}

// The archive's CRC decides: a decoder that gives other bytes gives nothing.
TEST(PluginOldMethods, DamagedDataIsRefused)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        const std::string archive = c.make(folder.path());
        ASSERT_FALSE(archive.empty());
        std::string bytes = readFile(archive);
        const size_t at = std::string(c.kind) == "rar" ? 160 : 120; // inside the first entry's data
        bytes[at] = char(bytes[at] ^ 0x5A);
        ASSERT_TRUE(writeFile(archive, bytes));
        const std::string target = folder / "out";
        EXPECT_NE(pluginFor(c.kind).command(extractLine(c.kind, archive, target, "a.txt")), 0);
        EXPECT_EQ(regularFilesUnder(target), std::set<std::string>{});
    }
}

TEST_F(WithoutDecoders, OldEntriesAreRefusedAndOthersStillComeOut)
{
    TestFolder folder;
    const std::string archive = makeOldMethodZip(folder.path(), "s.zip", OldZipMethod::Implode, kMembers);
    const std::string target = folder / "out";
    EXPECT_NE(pluginFor("zip").command(extractLine("zip", archive, target, "a.txt")), 0);
    EXPECT_EQ(regularFilesUnder(target), std::set<std::string>{});
    const std::string stored = makeZip(folder.path(), "plain.zip", {{"p.txt", "plain"}});
    EXPECT_EQ(pluginFor("zip").command(extractLine("zip", stored, target, "p.txt")), 0);
}

} // namespace
