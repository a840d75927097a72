// A reader that hands back the same failed header for ever ends the listing
// and the extraction, whatever the archive kind.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "CommandLines.h"
#include "Plugin.h"
#include "Rar5Blocks.h"
#include "TestFolder.h"

using namespace testsupport;

namespace {

// A solid RAR 5 whose one entry, a folder "d", has a data area: libarchive
// 3.6 then fails on the next header without moving on, and
// archive_read_next_header gives ARCHIVE_FAILED at the same offset for ever.
std::string stuckRar5()
{
    std::string archive("Rar!\x1A\x07\x01\x00", 8);
    std::string solid;
    putRar5Vint(solid, 0x0004);
    archive += rar5Block(1, 0, solid);
    std::string file;
    putRar5Vint(file, 1);    // data area of one byte (header flag 0x0002)
    putRar5Vint(file, 0x01); // a folder
    putRar5Vint(file, 0);    // unpacked size
    putRar5Vint(file, 0x10); // attributes
    putRar5Vint(file, 0);    // compression: store
    putRar5Vint(file, 0);    // host: Windows
    putRar5Vint(file, 1);
    file += 'd';
    archive += rar5Block(2, 0x0002, file) + '\0';
    return archive + rar5Block(5, 0, std::string(1, '\0'));
}

TEST(PluginStuckReader, ListingAndExtractionEnd)
{
    TestFolder folder;
    const std::string archive = folder / "stuck.rar";
    ASSERT_TRUE(writeFile(archive, stuckRar5()));
    const Plugin &rar = pluginFor("rar");
    auto entries = rar.list(archive);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "d");
    // FindNext stays at the end once there.
    HARC h = rar.openArchive(0, archive.c_str(), 0);
    ArchiveEntryInfo info{};
    ASSERT_EQ(rar.findFirst(h, "*.*", &info), 0);
    EXPECT_NE(rar.findNext(h, &info), 0);
    EXPECT_NE(rar.findNext(h, &info), 0);
    rar.closeArchive(h);
    EXPECT_EQ(rar.command(extractLine("rar", archive, folder / "out", "*.*")), 0);
}

// The first volume of a RAR 5 set whose one file goes on in the next:
// libarchive ends its data cleanly at the volume's end.
std::string firstRar5Volume(const std::string &part, uint64_t size)
{
    std::string archive("Rar!\x1A\x07\x01\x00", 8);
    std::string volume;
    putRar5Vint(volume, 0x0001);
    archive += rar5Block(1, 0, volume);
    std::string file;
    putRar5Vint(file, part.size()); // data area (header flag 0x0002)
    putRar5Vint(file, 0);           // file flags
    putRar5Vint(file, size);        // unpacked size
    putRar5Vint(file, 0x20);        // attributes
    putRar5Vint(file, 0);           // compression: store
    putRar5Vint(file, 0);           // host: Windows
    putRar5Vint(file, 5);
    file += "a.txt";
    // 0x0010: the data area goes on in the next volume.
    archive += rar5Block(2, 0x0002 | 0x0010, file) + part;
    std::string more;
    putRar5Vint(more, 0x0001);
    return archive + rar5Block(5, 0, more);
}

TEST(PluginStuckReader, AnEntryWhoseDataEndsShortOfItsSizeIsNotWritten)
{
    TestFolder folder;
    const std::string archive = folder / "set.part1.rar";
    ASSERT_TRUE(writeFile(archive, firstRar5Volume("first half", 20)));
    const Plugin &rar = pluginFor("rar");
    auto entries = rar.list(archive);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].size, 20u);
    const std::string target = folder / "out";
    EXPECT_NE(rar.command(extractLine("rar", archive, target, "a.txt")), 0);
    EXPECT_FALSE(std::filesystem::exists(target + "/a.txt"));
}

} // namespace
