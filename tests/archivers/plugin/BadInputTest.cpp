// Damaged archives of every kind: the listing ends, without a crash or a hang.
#include <fstream>

#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "CommandLines.h"
#include "MadeArchive.h"
#include "Plugin.h"
#include "TestFolder.h"

using namespace testsupport;

namespace {

// The long text is 38890 bytes, enough to give the archives a body that can be cut at different
// depths. The short z.txt after it makes the listing step past that body to reach one more header.
std::vector<ArchiveMember> biggerMembers()
{
    std::vector<ArchiveMember> members = sampleMembers();
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "line " + std::to_string(i) + "\n";
    members.push_back({"doc/long.txt", text});
    members.push_back({"z.txt", "last\n"});
    return members;
}

// Each maker is a function, so an archive is only built when its turn comes and inside that
// round's own folder. The second field names the plugin, not the format: compressed tars and
// single compressed files all go to "tar". The last maker ignores the folder and returns the path
// of a sample.
std::vector<MadeArchive> sources()
{
    return {
        {"lzh lh5", "lzh", [](const std::string &d) { return makeLzh(d, "a.lzh", 5, 2, biggerMembers()); }},
        {"lzh lh7 level 0", "lzh", [](const std::string &d) { return makeLzh(d, "b.lzh", 7, 0, biggerMembers()); }},
        {"zip", "zip", [](const std::string &d) { return makeZipWithTool(d, "a.zip", biggerMembers()); }},
        {"cab", "cab", [](const std::string &d) { return makeCab(d, "a.cab", biggerMembers()); }},
        {"arj", "arj", [](const std::string &d) { return makeArj(d, "a.arj", biggerMembers()); }},
        {"tar", "tar", [](const std::string &d) { return makeTarWithTool(d, "a.tar", biggerMembers()); }},
        {"tgz", "tar", [](const std::string &d) { return makeTarWithTool(d, "a.tgz", biggerMembers(), "gzip"); }},
        {"taz", "tar", [](const std::string &d) { return makeTarWithTool(d, "a.taz", biggerMembers(), "compress"); }},
        {"tar.bz2", "tar", [](const std::string &d) { return makeTarWithTool(d, "a.tar.bz2", biggerMembers(), "bzip2"); }},
        {"gz", "tar", [](const std::string &d) { return makeSingleCompressed(d, "one.txt.gz", std::string(50000, 'g'), "gzip"); }},
        {"bz2", "tar", [](const std::string &d) { return makeSingleCompressed(d, "one.txt.bz2", std::string(50000, 'b'), "bzip2"); }},
        {"Z", "tar", [](const std::string &d) { return makeSingleCompressed(d, "one.txt.Z", std::string(50000, 'z'), "compress"); }},
        {"rar 4 store", "rar", [](const std::string &d) { return makeRar4Store(d, "a.rar", biggerMembers()); }},
        {"rar 5 store", "rar", [](const std::string &d) { return makeRar5Store(d, "b.rar", biggerMembers()); }},
        {"rar sample", "rar", [](const std::string &) { return aflSample("rar"); }},
    };
}

// Takes everything from the first dot of the file name, so "a.tar.bz2" gives ".tar.bz2" and
// "one.txt.gz" gives ".txt.gz". The search starts after the last slash, so a dot in a folder name
// does not count. A name without a dot gives an empty suffix.
std::string suffixOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    return dot == std::string::npos ? "" : path.substr(dot);
}

TEST(PluginBadInput, TruncatedAndCorruptedArchivesEndTheListing)
{
    for (const auto &s : sources()) {
        SCOPED_TRACE(s.label);
        TestFolder folder;
        const std::string archive = s.make(folder.path());
        // A fatal failure here ends the whole test, so the sources after this one are not tried.
        ASSERT_FALSE(archive.empty());
        const Plugin &plugin = pluginFor(s.kind);
        // The intact archive must list first. Its entry count is the yardstick for the damaged
        // copies.
        auto whole = plugin.list(archive);
        ASSERT_TRUE(whole.has_value());
        const std::string suffix = suffixOf(archive);
        // The copies keep the full suffix of their source, so they differ from it in content and
        // not in the kind of name.
        const std::string damaged[] = {
            truncatedCopy(archive, folder / ("half" + suffix), 0.5),
            truncatedCopy(archive, folder / ("head" + suffix), 0.02),
            truncatedCopy(archive, folder / ("most" + suffix), 0.97),
            corruptedCopy(archive, folder / ("bad" + suffix)),
        };
        for (const auto &path : damaged) {
            SCOPED_TRACE(path);
            auto entries = plugin.list(path);
            // Refusing the damaged archive outright is as good an answer as a partial listing.
            // When there is a listing, damage may add at most one entry to the count of the intact
            // archive, which catches a reader that keeps producing entries from garbage.
            if (entries) {
                EXPECT_LE(entries->size(), whole->size() + 1);
            }
            // Extracting everything from the damaged copy fails or succeeds, but stays inside.
            plugin.command(extractLine(s.kind, path, folder / "out", "*.*"));
        }
    }
}

// One folder, one file, and a data block cut short: libarchive 3.6 loses the
// block after the failed read and used to crash on moving to the next header.
TEST(PluginBadInput, CabinetWhoseDataBlockIsCutShortFailsTheExtraction)
{
    static const unsigned char cabinet[] = {
        0x4d, 0x53, 0x43, 0x46, 0x00, 0x00, 0x00, 0x00, 0xdc, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x2c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x00, 0xf7, 0x00, 0x45, 0x00, 0x00, 0x00, 0x01, 0x3d, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8c, 0x45, 0x6f, 0x6c, 0x5a, 0x5b, 0xab, 0x00, 0x2c,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x01, 0x00,
    };
    TestFolder folder;
    const std::string archive = folder / "cut.cab";
    // The stream is a temporary and closes at the end of this statement, so all the bytes are on
    // disk before the plugin opens the file. Binary mode and the explicit length keep the zero
    // bytes.
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char *>(cabinet), sizeof cabinet);
    // The plugin has to survive the failed read and still report it with a non-zero result.
    EXPECT_NE(pluginFor("cab").command(extractLine("cab", archive, folder / "out", "*.*")), 0);
}

} // namespace
