// A hard link in a tar is written as a copy of the data of the entry it names.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "CommandLines.h"
#include "Plugin.h"
#include "Rar5Blocks.h"
#include "TestFolder.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Builds small tar and RAR 5 archives in temporary folders, runs the plugin's extract command on
// them and compares the result code, the files left in the target and their contents. The cases
// that pick a single linked entry matter most: its data sits in an entry that was not asked for,
// so the plugin has to fetch it from there without leaving that other file behind. Links are made
// by hand, by the system's tar and as RAR 5 file copies.
TEST(PluginHardLinks, ALinkGetsTheDataOfTheEntryItNames)
{
    TestFolder folder;
    const std::vector<ArchiveMember> members = {
        {"a.txt", "alpha\n"},
        {"doc/hard.txt", "", 1700000000, '1', "a.txt"},
        {"chain.txt", "", 1700000000, '1', "doc/hard.txt"},
        {"dangling.txt", "", 1700000000, '1', "missing.txt"},
        {"early.txt", "", 1700000000, '1', "late.txt"},
        {"late.txt", "late\n"},
    };
    const std::string archive = makeTar(folder.path(), "links.tar", members);
    ASSERT_FALSE(archive.empty());
    struct Case {
        const char *entry;
        int result;
        std::set<std::string> files;
    };
    // Asking for chain.txt alone follows two links, through doc/hard.txt to a.txt, and gives
    // "alpha\n". With "*.*" the two links that cannot be resolved are left out and the result is
    // still 0; picked by name, each gives 3.
    const Case cases[] = {
        {"doc/hard.txt", 0, {"doc/hard.txt"}},
        {"chain.txt", 0, {"chain.txt"}},
        {"*.*", 0, {"a.txt", "doc/hard.txt", "chain.txt", "late.txt"}},
        // Nothing before it holds its data: as with other entries that cannot be written.
        {"dangling.txt", 3, {}},
        {"early.txt", 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string target = folder / "out";
        // The cases share one target, so files left by the one before would show up in the set
        // compared below.
        fs::remove_all(target);
        EXPECT_EQ(pluginFor("tar").command(extractLine("tar", archive, target, c.entry)), c.result);
        EXPECT_EQ(regularFilesUnder(target), c.files);
        for (const std::string &file : c.files)
            EXPECT_EQ(readFile(target + "/" + file), file == "late.txt" ? "late\n" : "alpha\n") << file;
    }
}

// What GNU tar makes of two names of one file.
TEST(PluginHardLinks, GnuTarsLinkOfARealFile)
{
    TestFolder folder;
    const std::string source = folder / "src";
    fs::create_directories(source);
    ASSERT_TRUE(writeFile(source + "/first.txt", "shared data\n"));
    fs::create_hard_link(source + "/first.txt", source + "/second.txt");
    // The order of the names matters: tar stores the data with first.txt and makes second.txt, met
    // later, the link.
    ASSERT_TRUE(runProgram({"tar", "-cf", folder / "pair.tar", "first.txt", "second.txt"}, source));
    const std::string target = folder / "out";
    EXPECT_EQ(pluginFor("tar").command(extractLine("tar", folder / "pair.tar", target, "second.txt")), 0);
    EXPECT_EQ(readFile(target + "/second.txt"), "shared data\n");
}

// RAR 5 keeps a file that repeats another as a "file copy" that names it;
// libarchive 3.6 gives it no data, and it was written empty.
TEST(PluginHardLinks, ARar5FileCopyGetsTheDataItRepeats)
{
    auto file = [](const std::string &name, const std::string &data, const std::string &copyOf) {
        std::string extra;
        if (!copyOf.empty()) {
            std::string record;
            putRar5Vint(record, 5); // redirection
            putRar5Vint(record, 5); // file copy
            putRar5Vint(record, 0);
            putRar5Vint(record, copyOf.size());
            record += copyOf;
            // The size does not count itself: for "doc/one.txt" the record is 4 + 11 = 15 bytes,
            // and extra becomes 16.
            putRar5Vint(extra, record.size());
            extra += record;
        }
        std::string fields;
        if (!extra.empty())
            putRar5Vint(fields, extra.size());
        putRar5Vint(fields, data.size());
        putRar5Vint(fields, 0); // file flags
        // A copy has no packed data but still states the unpacked size, here the 6 bytes of
        // "alpha\n".
        putRar5Vint(fields, copyOf.empty() ? data.size() : 6);
        putRar5Vint(fields, 0x20);
        putRar5Vint(fields, 0); // store
        putRar5Vint(fields, 0); // Windows
        putRar5Vint(fields, name.size());
        fields += name + extra;
        // Flag 0x0001 announces the extra size field, so it must be set exactly when that field
        // was written above; 0x0002 announces the data size, which is present even when 0.
        return rar5Block(2, extra.empty() ? 0x0002 : 0x0003, fields) + data;
    };
    // The length is given because the signature ends in a NUL, which would otherwise be dropped.
    std::string archive("Rar!\x1A\x07\x01\x00", 8);
    archive += rar5Block(1, 0, std::string(1, '\0'));
    archive += file("doc/one.txt", "alpha\n", "") + file("two.txt", "", "doc/one.txt");
    archive += rar5Block(5, 0, std::string(1, '\0'));
    TestFolder folder;
    ASSERT_TRUE(writeFile(folder / "copies.rar", archive));
    const std::string target = folder / "out";
    EXPECT_EQ(pluginFor("rar").command(extractLine("rar", folder / "copies.rar", target, "two.txt")), 0);
    EXPECT_EQ(regularFilesUnder(target), std::set<std::string>{"two.txt"});
    EXPECT_EQ(readFile(target + "/two.txt"), "alpha\n");
}

} // namespace
