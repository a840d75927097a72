// What one archive gives is bounded by its size on disk, and one compression
// layer is decoded, never a chain of them.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "ArchiveFixtures.h"
#include "CommandLines.h"
#include "Plugin.h"
#include "TestFolder.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

constexpr int kByteLimitExceeded = 5;

std::string gzipOf(const std::string &data)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

size_t filesIn(const std::string &folder)
{
    size_t count = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

// libarchive's own detection decodes every layer it finds; a gzip holding
// gzips many levels deep then took gigabytes. The inner gzip is the entry.
TEST(PluginReadBounds, OneCompressionLayerIsDecoded)
{
    TestFolder folder;
    const std::string inner = gzipOf(gzipOf("the text\n"));
    const std::string archive = folder / "nested.txt.gz";
    ASSERT_TRUE(writeFile(archive, gzipOf(inner)));
    auto entries = pluginFor("tar").list(archive);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "nested.txt");
    const std::string target = folder / "out";
    EXPECT_EQ(pluginFor("tar").command(extractLine("tar", archive, target, "nested.txt")), 0);
    EXPECT_EQ(readFile(target + "/nested.txt"), inner);
}

// bzip2 makes 45 bytes of 16 MiB of zeros, far more than any real data
// packs; listing ends and extracting fails as too big, leaving nothing.
TEST(PluginReadBounds, ABombStopsAtWhatTheArchiveCanHold)
{
    TestFolder folder;
    const std::string zeros(16 << 20, '\0');
    const std::string single = makeSingleCompressed(folder.path(), "zeros.bin.bz2", zeros, "bzip2");
    const std::string tarball =
        makeTarWithTool(folder.path(), "bomb.tar.bz2", {{"zeros.bin", zeros}, {"after.txt", "after\n"}}, "bzip2");
    ASSERT_FALSE(single.empty());
    ASSERT_FALSE(tarball.empty());
    ASSERT_LT(fs::file_size(tarball), 1000u);
    struct Case {
        std::string archive, entry;
    };
    for (const Case &c : {Case{single, "zeros.bin"}, Case{tarball, "zeros.bin"}, Case{tarball, "after.txt"},
                          Case{tarball, "*.*"}}) {
        SCOPED_TRACE(c.archive + " " + c.entry);
        auto entries = pluginFor("tar").list(c.archive);
        ASSERT_TRUE(entries.has_value());
        EXPECT_LE(entries->size(), 2u);
        const std::string target = folder / "out";
        EXPECT_EQ(pluginFor("tar").command(extractLine("tar", c.archive, target, c.entry)), kByteLimitExceeded);
        EXPECT_EQ(filesIn(target), 0u);
    }
}

// The forms of the TAR family beyond the first ones: bzip2 and xz tarballs
// under their short names, and a file compressed alone with xz.
TEST(PluginReadBounds, XzAndShortBzip2FormsListAndExtract)
{
    TestFolder folder;
    const std::vector<ArchiveMember> members = {{"a.txt", "alpha\n"}, {"doc/readme.txt", "read me\n"}};
    for (const auto &[name, compression] : {std::pair{"a.txz", "xz"}, {"b.tar.xz", "xz"}, {"c.tbz", "bzip2"},
                                            {"d.tbz2", "bzip2"}}) {
        SCOPED_TRACE(name);
        const std::string archive = makeTarWithTool(folder.path(), name, members, compression);
        ASSERT_FALSE(archive.empty());
        auto entries = pluginFor("tar").list(archive);
        ASSERT_TRUE(entries.has_value());
        std::set<std::string> names;
        for (const auto &e : *entries)
            names.insert(e.name);
        EXPECT_EQ(names, (std::set<std::string>{"a.txt", "doc/readme.txt"}));
        const std::string target = folder / (std::string("out-") + name);
        EXPECT_EQ(pluginFor("tar").command(extractLine("tar", archive, target, "doc/readme.txt")), 0);
        EXPECT_EQ(readFile(target + "/doc/readme.txt"), "read me\n");
    }
    const std::string single = makeSingleCompressed(folder.path(), "notes.txt.xz", "some notes\n", "xz");
    auto entries = pluginFor("tar").list(single);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "notes.txt");
    EXPECT_EQ((*entries)[0].size, 11u);
    EXPECT_EQ(pluginFor("tar").command(extractLine("tar", single, folder / "x", "notes.txt")), 0);
    EXPECT_EQ(readFile(folder / "x/notes.txt"), "some notes\n");
}

} // namespace
