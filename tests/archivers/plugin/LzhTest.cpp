// The LZH plugin over liblhasa: header levels, methods and header kinds that
// other programs write, names as they are stored, and what it refuses.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "CommandLines.h"
#include "LzhWriter.h"
#include "Plugin.h"
#include "TestFolder.h"
#include "WithoutDecoders.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::string kSamples = VEMO_LZH_SAMPLES;

std::vector<std::string> listedNames(const std::string &archive)
{
    std::vector<std::string> names;
    for (const auto &e : pluginFor("lzh").list(archive).value_or(std::vector<ListedEntry>()))
        names.push_back(e.name);
    return names;
}

int extract(const std::string &archive, const std::string &target, const std::string &name = "*.*")
{
    return pluginFor("lzh").command(extractLine("lzh", archive, target, name));
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Every regular file under root by its relative path, without case (lhasa
// writes all-caps DOS names in lower case), with its contents.
std::map<std::string, std::string> filesUnder(const std::string &root)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file())
            files[lowered(fs::relative(it->path(), root).string())] = readFile(it->path().string());
    return files;
}

std::set<std::string> pathsUnder(const std::string &root)
{
    std::set<std::string> paths;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        paths.insert(fs::relative(it->path(), root).string());
    return paths;
}

std::string written(const TestFolder &folder, const std::string &name, const std::vector<LzhEntrySpec> &entries)
{
    const std::string path = folder / name;
    EXPECT_TRUE(writeFile(path, lzhArchive(entries)));
    return path;
}

// Made by other programs on other systems: one per method and header kind
// that neither our tools nor libarchive handled (see data/lzh-methods/README.md).
TEST(LzhPlugin, EveryMethodAndHeaderKindListsAndExtractsAsLhasaDoes)
{
    struct Case { const char *sample; std::vector<std::string> names; };
    const Case cases[] = {
        {"generated_lzs_lzs.lzs.lzh", {"GPL-2"}},
        {"larc333_lz5.lzs.lzh", {"GPL-2"}},
        {"lengths_lh1-64k.lzh", {"65536.BIN"}},
        {"lha_amiga_122_lh4.lzh", {"gpl-2"}},
        {"lha_amiga_212_level2.lzh", {"subdir/subdir2/hello.txt"}},
        {"lha_os2_208_h3_lh5.lzh", {"GPL-2"}},
        {"lha_os9_211c_h2_lh1.lzh", {"gpl2"}},
        {"lha_x68k_213_h2_subdir.lzh", {"subdir/", "subdir/subdir2/", "subdir/subdir2/HELLO.TXT"}},
        {"lharc_atari_313a_h2_lh5.lzh", {"GPL2"}},
        {"lhmelt_16536_h1_subdir.lzh", {"subdir/subdir2/hello.txt", "subdir/subdir2/"}},
        {"pmarc124_pm0.pma.lzh", {"GPL-2.GZ"}},
        {"pmarc124_pm1.pma.lzh", {"COPYING.TXT"}},
        {"pmarc2_pm2.pma.lzh", {"GPL-2."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sample);
        const std::string archive = kSamples + "/" + c.sample;
        EXPECT_EQ(listedNames(archive), c.names);
        TestFolder folder;
        ASSERT_EQ(extract(archive, folder / "ours"), 0);
        ASSERT_TRUE(runProgram({"lhasa", "-xfw=" + folder / "lhasa", archive}));
        const auto ours = filesUnder(folder / "ours");
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ours, filesUnder(folder / "lhasa"));
    }
}

// A common Windows archiver stores folders as "/folder/file"; lhasa extracts
// them below the target, and so do we instead of refusing them.
TEST(LzhPlugin, NamesStoredWithALeadingSlashLandBelowTheTarget)
{
    TestFolder folder;
    const std::string sample = kSamples + "/lhmelt_16536_h1_subdir.lzh";
    const std::string target = folder / "work";
    EXPECT_EQ(extract(sample, target, "subdir/subdir2/hello.txt"), 0);
    EXPECT_EQ(readFile(target + "/subdir/subdir2/hello.txt"), "hello world\n");

    const std::string archive = written(folder, "abs.lzh", {{.name = "\\tmp\\abs.txt", .data = "abs", .level = 0}});
    EXPECT_EQ(listedNames(archive), std::vector<std::string>{"tmp/abs.txt"});
    EXPECT_EQ(extract(archive, target), 0);
    EXPECT_EQ(readFile(target + "/tmp/abs.txt"), "abs");
    EXPECT_EQ(pathsUnder(target), (std::set<std::string>{"subdir", "subdir/subdir2", "subdir/subdir2/hello.txt", "tmp",
                                                         "tmp/abs.txt"}));
}

// The names as stored: Unicode extended headers (0x44 file, 0x45 folder)
// over the ANSI ones, the code page header (0x46), Shift_JIS second bytes
// 0x5C in the level 2 folder field, MorphOS comments after a NUL.
TEST(LzhPlugin, StoredNamesAreDecodedWhole)
{
    struct Case { const char *label; LzhEntrySpec entry; std::string name; };
    const Case cases[] = {
        {"UTF-16 file and folder",
         {.data = "u",
          .extended = {{0x02, "???\xFF"}, {0x01, "???.txt"},
                       {0x45, utf16le(u"データ\\下")}, {0x44, utf16le(u"\U0001F600 résumé.txt")}}},
         "データ/下/\U0001F600 résumé.txt"},
        {"UTF-16 file alone", {.data = "v", .extended = {{0x44, utf16le(u"한국어.txt")}}}, "한국어.txt"},
        {"code page 1252", {.data = "w", .extended = {{0x46, std::string("\xE4\x04\x00\x00", 4)}, {0x01, "caf\xE9.txt"}}}, "café.txt"},
        {"code page 65001", {.data = "x", .extended = {{0x46, std::string("\xE9\xFD\x00\x00", 4)}, {0x01, "é.txt"}}},
         "é.txt"},
        {"Shift_JIS folder field", {.data = "y", .extended = {{0x02, "\x95\x5C\xFF"}, {0x01, "\x83\x5C.txt"}}},
         "表/ソ.txt"},
        {"comment after a NUL", {.name = std::string("note.txt\0a comment", 18), .data = "z", .level = 1, .os = 'A'},
         "note.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        const std::string archive = written(folder, "names.lzh", {c.entry});
        EXPECT_EQ(listedNames(archive), std::vector<std::string>{c.name});
        EXPECT_EQ(extract(archive, folder / "out"), 0);
        EXPECT_EQ(readFile(folder / "out/" + c.name), c.entry.data);
    }
}

// LHA 2.x's -lh2- and -lh3-, which liblhasa lacks, go to unar, picked by
// where their data begin at every header level; what it gives counts only
// with the header's size and CRC-16. unar 1.10.1 decodes -lh2- but not -lh3-,
// which is refused with the error for an entry that could not be written,
// while the rest is written.
TEST(LzhPlugin, OldLhaMethodsAreDecodedByUnarAndChecked)
{
    const std::string text = "Vemo Search\nlh2 through unar\n";
    const std::string packed = Lh2Literals::pack(text);
    const std::vector<LzhEntrySpec> entries = {
        {.name = "zero.txt", .data = Lh2Literals::pack("level 0"), .level = 0, .method = "-lh2-",
         .size = 7, .crc = lzhCrc16("level 0")},
        {.name = "one.txt", .data = packed, .level = 1, .method = "-lh2-", .extended = {{0x40, "\x20\x00"}},
         .size = uint32_t(text.size()), .crc = lzhCrc16(text)},
        {.name = "", .data = packed, .method = "-lh2-", .extended = {{0x01, "two.txt"}},
         .size = uint32_t(text.size()), .crc = lzhCrc16(text)},
        {.name = "", .data = packed, .method = "-lh2-", .extended = {{0x01, "badcrc.txt"}},
         .size = uint32_t(text.size()), .crc = uint16_t(lzhCrc16(text) ^ 1)},
        {.name = "", .data = packed, .method = "-lh2-", .extended = {{0x01, "longer.txt"}},
         .size = uint32_t(text.size() + 1), .crc = lzhCrc16(text)},
        {.name = "", .data = "packed!", .method = "-lh3-", .extended = {{0x01, "three.txt"}}},
        {.name = "", .data = "plain", .extended = {{0x01, "plain.txt"}}},
    };
    struct Case { const char *name; int result; std::string data; };
    const Case cases[] = {
        {"zero.txt", 0, "level 0"}, {"one.txt", 0, text},    {"two.txt", 0, text}, {"badcrc.txt", 4, ""},
        {"longer.txt", 4, ""},      {"three.txt", 4, ""},    {"plain.txt", 0, "plain"},
    };
    TestFolder folder;
    const std::string archive = written(folder, "old.lzh", entries);
    EXPECT_EQ(listedNames(archive), (std::vector<std::string>{"zero.txt", "one.txt", "two.txt", "badcrc.txt",
                                                              "longer.txt", "three.txt", "plain.txt"}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder / c.name;
        EXPECT_EQ(extract(archive, target, c.name), c.result);
        EXPECT_EQ(pathsUnder(target), c.result == 0 ? std::set<std::string>{c.name} : std::set<std::string>{});
        if (c.result == 0) {
            EXPECT_EQ(readFile(target + "/" + c.name), c.data);
        }
    }
    const std::string all = folder / "all";
    EXPECT_EQ(extract(archive, all), 4);
    EXPECT_EQ(pathsUnder(all), (std::set<std::string>{"zero.txt", "one.txt", "two.txt", "plain.txt"}));
}

TEST_F(WithoutDecoders, LzhMethodsLiblhasaLacksAreRefused)
{
    TestFolder folder;
    const std::string archive =
        written(folder, "old.lzh", {{.name = "", .data = Lh2Literals::pack("two"), .method = "-lh2-",
                                     .extended = {{0x01, "two.txt"}}, .size = 3, .crc = lzhCrc16("two")},
                                    {.name = "", .data = "plain", .extended = {{0x01, "plain.txt"}}}});
    const std::string target = folder / "out";
    EXPECT_EQ(extract(archive, target), 4);
    EXPECT_EQ(pathsUnder(target), std::set<std::string>{"plain.txt"});
}

// The walk finds each header from the one before: 64-bit sizes (0x42) place
// the next one where the 32-bit fields would not, a packed size past the end
// ends the listing, and a self-extractor's program may hold a sample header
// (after "LHA-SFX" or "LhASFX V1.2,") and run past lhasa 0.3's 64 KiB.
TEST(LzhPlugin, EveryHeaderIsFoundWhereItIs)
{
    TestFolder folder;
    std::string sizes;
    le::append64(sizes, 5);
    le::append64(sizes, 5);
    const std::string large = written(
        folder, "large.lzh",
        {{.data = "hello", .extended = {{0x01, "a.txt"}, {0x42, sizes}}, .size = 0, .packedSize = 0},
         {.data = "bee", .extended = {{0x01, "b.txt"}}}});
    EXPECT_EQ(listedNames(large), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(extract(large, folder / "large"), 0);
    EXPECT_EQ(readFile(folder / "large/a.txt"), "hello");
    EXPECT_EQ(readFile(folder / "large/b.txt"), "bee");

    const std::string past = written(folder, "past.lzh", {{.data = "x", .extended = {{0x01, "cut.txt"}}, .packedSize = 0xFFFFFFFF},
                                                          {.data = "y", .extended = {{0x01, "lost.txt"}}}});
    EXPECT_EQ(listedNames(past), std::vector<std::string>{"cut.txt"});
    EXPECT_EQ(extract(past, folder / "past"), 0);
    EXPECT_EQ(readFile(folder / "past/cut.txt"), "x");

    for (const std::string marker : {"LHA-SFX", "LhASFX V1.2,"}) {
        SCOPED_TRACE(marker);
        std::string program = "MZ program " + marker + " ";
        program += lzhEntry({.name = "sample.txt", .data = "in the stub", .level = 0});
        program.resize(70 * 1024, 'p');
        const std::string path = folder / "sfx.exe";
        ASSERT_TRUE(writeFile(path, program + lzhArchive({{.data = "real", .extended = {{0x01, "real.txt"}}}})));
        EXPECT_EQ(listedNames(path), std::vector<std::string>{"real.txt"});
        EXPECT_EQ(extract(path, folder / "sfx"), 0);
        EXPECT_EQ(readFile(folder / "sfx/real.txt"), "real");
    }
}

// Thousands of empty entries list one by one, and a file full of header
// look-alikes is tried a bounded number of times, then refused.
TEST(LzhPlugin, ListingsEndOnBadInput)
{
    TestFolder folder;
    std::vector<LzhEntrySpec> many(20000, {.name = "e", .level = 0});
    EXPECT_EQ(listedNames(written(folder, "many.lzh", many)).size(), 20000u);

    std::string lookalikes;
    while (lookalikes.size() < 300 * 1024)
        lookalikes += "xx-lh5-xxxxxxxxxxxxxxxxxxxx";
    ASSERT_TRUE(writeFile(folder / "fake.lzh", lookalikes));
    EXPECT_EQ(pluginFor("lzh").openArchive(0, (folder / "fake.lzh").c_str(), 0), 0u);
}

// Folders lhasa 0.3 refuses to read, which once ended the listing there:
// LHA 1.22 for the Amiga writes some as -lh0- entries without a name or data.
TEST(LzhPlugin, AmigaFoldersStoredAsEmptyFilesAreFolders)
{
    TestFolder folder;
    const std::string archive =
        written(folder, "amiga.lzh", {{.name = "", .level = 1, .os = 'A', .extended = {{0x02, "Empty\xFF"}}},
                                      {.name = "a.txt", .data = "after", .level = 1, .os = 'A', .extended = {{0x02, "Dir\xFF"}}}});
    EXPECT_EQ(listedNames(archive), (std::vector<std::string>{"Empty/", "Dir/a.txt"}));
    EXPECT_EQ(extract(archive, folder / "out"), 0);
    EXPECT_EQ(pathsUnder(folder / "out"), (std::set<std::string>{"Empty", "Dir", "Dir/a.txt"}));
}

// MacLHA may put a MacBinary header before a file's contents; lhasa keeps the
// data fork only, when the header's fields agree with the entry's.
TEST(LzhPlugin, MacBinaryHeadersAreDroppedAsLhasaDoes)
{
    const uint32_t when = 1700000000;
    const auto macBinary = [&](const std::string &name, const std::string &data, const std::string &resource) {
        std::string h(128, '\0');
        h[1] = char(name.size());
        h.replace(2, name.size(), name);
        const auto be32 = [&](size_t at, uint32_t v) {
            for (int k = 0; k < 4; ++k)
                h[at + k] = char(v >> (24 - 8 * k));
        };
        be32(0x53, uint32_t(data.size()));
        be32(0x57, uint32_t(resource.size()));
        be32(0x5F, when + 2082844800u + 9 * 3600); // local time, since 1904
        std::string all = h + data + resource;
        all.resize((all.size() + 127) / 128 * 128, '\0');
        return all;
    };
    const std::string wrapped = macBinary("note.txt", "data fork", "res");
    const std::string other = macBinary("other.txt", "data fork", "res");
    TestFolder folder;
    const std::string archive = written(folder, "mac.lzh",
                                        {{.data = wrapped, .os = 'm', .extended = {{0x01, "note.txt"}}, .time = when},
                                         {.data = other, .os = 'm', .extended = {{0x01, "kept.bin"}}, .time = when},
                                         {.data = wrapped, .os = 'w', .extended = {{0x01, "plain.bin"}}, .time = when}});
    EXPECT_EQ(extract(archive, folder / "out"), 0);
    EXPECT_EQ(readFile(folder / "out/note.txt"), "data fork");
    EXPECT_EQ(readFile(folder / "out/kept.bin"), other);
    EXPECT_EQ(readFile(folder / "out/plain.bin"), wrapped);
}

} // namespace
