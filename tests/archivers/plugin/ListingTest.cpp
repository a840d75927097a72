// Listing through the real plugins: every format the program reads, names,
// sizes, times and attributes as the record and the calls give them.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "CommandLines.h"
#include "MadeArchive.h"
#include "Plugin.h"
#include "TestFolder.h"

using namespace testsupport;

namespace {

// Listed times are local wall clock seconds. The expectations assume a zone nine hours ahead of
// UTC, so 1700000000 is listed as 1700032400.
constexpr int64_t kSampleLocal = 1700000000 + 9 * 3600;

// Compares names exactly and gives the first match, or null when there is none. The pointer goes
// into the caller's vector, so it holds only while that vector lives unchanged.
const ListedEntry *findEntry(const std::vector<ListedEntry> &entries, const std::string &name)
{
    for (const auto &e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Uses EXPECT and not ASSERT, because a fatal assertion can't return from a function that gives a
// value. A failed open is recorded and turns into an empty list, so callers must check the count
// or the pointer they find before using an entry.
std::vector<ListedEntry> listMade(const MadeArchive &archive, const TestFolder &folder)
{
    const std::string path = archive.make(folder.path());
    EXPECT_FALSE(path.empty());
    auto entries = pluginFor(archive.kind).list(path);
    EXPECT_TRUE(entries.has_value());
    return entries.value_or(std::vector<ListedEntry>());
}

// Adds the expected write time to a made archive. A row that ends after its writer function keeps
// the default; a fourth value replaces it, as the cab row does.
struct FormatCase : MadeArchive {
    int64_t writeTime = kSampleLocal;
};

std::vector<FormatCase> formatCases()
{
    std::vector<FormatCase> cases;
    // Three methods times three header levels give nine LZH cases. The lambda captures by value
    // because it runs long after the loop variables are gone.
    for (int method : {5, 6, 7})
        for (int level : {0, 1, 2})
            cases.push_back({"lh" + std::to_string(method) + " level " + std::to_string(level), "lzh",
                             [=](const std::string &d) { return makeLzh(d, "a.lzh", method, level); }});
    cases.push_back({"zip(1)", "zip", [](const std::string &d) { return makeZipWithTool(d, "a.zip", sampleMembers()); }});
    cases.push_back({"stored zip", "zip", [](const std::string &d) { return makeZip(d, "b.zip", sampleMembers()); }});
    // gcab stores the UTC wall clock where Windows stores the local one: the plugin gives it as stored.
    cases.push_back({"cab", "cab", [](const std::string &d) { return makeCab(d, "a.cab"); }, 1700000000});
    cases.push_back({"arj(1)", "arj", [](const std::string &d) { return makeArj(d, "a.arj"); }});
    cases.push_back({"stored arj", "arj", [](const std::string &d) { return makeArjStore(d, "b.arj", sampleMembers()); }});
    cases.push_back({"tar", "tar", [](const std::string &d) { return makeTarWithTool(d, "a.tar"); }});
    // The compressed tars go to the same "tar" plugin as the plain one and must list the same
    // members, whichever suffix and compressor they were made with.
    cases.push_back({"tgz", "tar", [](const std::string &d) { return makeTarWithTool(d, "a.tgz", sampleMembers(), "gzip"); }});
    cases.push_back({"tar.gz", "tar", [](const std::string &d) { return makeTarWithTool(d, "a.tar.gz", sampleMembers(), "gzip"); }});
    cases.push_back({"taz", "tar", [](const std::string &d) { return makeTarWithTool(d, "a.taz", sampleMembers(), "compress"); }});
    cases.push_back({"tar.bz2", "tar", [](const std::string &d) { return makeTarWithTool(d, "a.tar.bz2", sampleMembers(), "bzip2"); }});
    cases.push_back({"rar 4 store", "rar", [](const std::string &d) { return makeRar4Store(d, "a.rar", sampleMembers()); }});
    cases.push_back({"rar 5 store", "rar", [](const std::string &d) { return makeRar5Store(d, "b.rar", sampleMembers()); }});
    return cases;
}

TEST(PluginListing, EveryFormatGivesNamesSizesTimesAndAttributes)
{
    for (const auto &c : formatCases()) {
        SCOPED_TRACE(c.label);
        // A new folder for each case keeps one writer's files out of the next one's way.
        TestFolder folder;
        const auto entries = listMade(c, folder);
        const ListedEntry *a = findEntry(entries, "a.txt");
        const ListedEntry *readme = findEntry(entries, "doc/readme.txt");
        // Fatal, since both pointers are dereferenced below; an archive that failed to open ends
        // here too.
        ASSERT_TRUE(a && readme);
        EXPECT_EQ(a->size32, 6u);
        EXPECT_EQ(readme->size, 8u);
        // Both sample times fit in 32 bits, so the 64-bit and the 32-bit call must give the same
        // number.
        EXPECT_EQ(a->writeTimeEx, c.writeTime);
        EXPECT_EQ(a->writeTime, c.writeTime);
        // Only the presence of a creation time is checked, not its value.
        EXPECT_TRUE(a->createTimeEx.has_value());
        // 0x10 is the DOS directory bit: clear on a file, set on an entry whose name ends in a
        // slash. An archive without such entries just skips the loop below.
        EXPECT_EQ(a->attribute & 0x10, 0);
        for (const auto &e : entries)
            if (!e.name.empty() && e.name.back() == '/') {
                EXPECT_NE(e.attribute & 0x10, 0) << e.name;
            }
    }
}

// None of these writers stores an access time; the listing then gives the
// write time, as it does for a missing creation time.
TEST(PluginListing, AnEntryWithoutAnAccessTimeShowsItsWriteTime)
{
    const MadeArchive cases[] = {
        {"rar 4 store", "rar", [](const std::string &d) { return makeRar4Store(d, "a.rar", sampleMembers()); }},
        {"rar 5 store", "rar", [](const std::string &d) { return makeRar5Store(d, "b.rar", sampleMembers()); }},
        {"stored zip", "zip", [](const std::string &d) { return makeZip(d, "a.zip", sampleMembers()); }},
        {"cab", "cab", [](const std::string &d) { return makeCab(d, "a.cab"); }},
        {"stored arj", "arj", [](const std::string &d) { return makeArjStore(d, "a.arj", sampleMembers()); }},
        {"ustar", "tar", [](const std::string &d) { return makeTar(d, "a.tar", sampleMembers()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        const auto entries = listMade(c, folder);
        // Without this an empty listing would pass, as the loop below would have nothing to
        // compare.
        ASSERT_FALSE(entries.empty());
        for (const auto &e : entries) {
            EXPECT_EQ(e.accessTime, e.writeTime) << e.name;
            EXPECT_EQ(e.accessTimeEx, e.writeTimeEx) << e.name;
        }
    }
}

// Archives made on DOS or Windows keep the entries' DOS attributes; the
// hidden and system bits come through with read-only, archive and directory.
TEST(PluginListing, DosAttributesComeThroughWhole)
{
    // The last member is a folder, marked both by the trailing slash and by type '5', the tar type
    // flag for a directory.
    std::vector<ArchiveMember> members = {{"hidden.txt", "h\n"}, {"system.txt", "s\n"}, {"readonly.txt", "r\n"},
                                          {"every.txt", "e\n"},  {"secret/", "", 1700000000, '5'}};
    // Paired with members by index. The DOS bits are 0x01 read-only, 0x02 hidden, 0x04 system,
    // 0x10 directory and 0x20 archive: 0x22 is a hidden file with the archive bit, 0x27 has all
    // four file bits, and 0x12 is a hidden folder.
    const uint32_t attributes[] = {0x22, 0x24, 0x01, 0x27, 0x12};
    for (size_t i = 0; i < members.size(); ++i)
        members[i].dosAttributes = attributes[i];
    // These lambdas hold members by reference, so they see the attributes set by the loop above,
    // and members must outlive the table.
    const MadeArchive cases[] = {
        {"zip made on DOS", "zip", [&](const std::string &d) { return makeZip(d, "a.zip", members); }},
        {"lzh level 0", "lzh", [&](const std::string &d) { return makeLzhShiftJis(d, "a.lzh", members, 0); }},
        {"lzh level 1", "lzh", [&](const std::string &d) { return makeLzhShiftJis(d, "b.lzh", members, 1); }},
        {"lzh level 2", "lzh", [&](const std::string &d) { return makeLzhShiftJis(d, "c.lzh", members, 2); }},
        {"cab", "cab", [&](const std::string &d) { return makeCabStore(d, "a.cab", members); }},
        {"rar 4", "rar", [&](const std::string &d) { return makeRar4Store(d, "a.rar", members); }},
        {"rar 5", "rar", [&](const std::string &d) { return makeRar5Store(d, "b.rar", members); }},
        {"arj", "arj", [&](const std::string &d) { return makeArjStore(d, "a.arj", members); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        const auto entries = listMade(c, folder);
        size_t checked = 0;
        for (size_t i = 0; i < members.size(); ++i) {
            std::string name = members[i].name;
            // Formats differ in whether a folder is listed with its slash, so "secret/" is looked
            // up first and then "secret".
            const ListedEntry *e = findEntry(entries, name);
            if (!e && name.back() == '/')
                e = findEntry(entries, name.substr(0, name.size() - 1));
            if (!e && c.kind == "cab" && members[i].type == '5')
                continue; // a cabinet keeps no folder entries
            ASSERT_TRUE(e) << name;
            // The mask 0x37 is the sum of the five bits above (0x01, 0x02, 0x04, 0x10, 0x20).
            // Other bits a plugin may report don't count.
            EXPECT_EQ(e->attribute & 0x37, int(attributes[i])) << name;
            ++checked;
        }
        // Only the cabinet's folder may be skipped, so at least four of the five members must have
        // been compared.
        EXPECT_GE(checked, members.size() - 1);
    }
}

// The "tar" plugin also takes a lone compressed file. It has to make up the entry: the name is the
// archive's own less its last suffix, so "readme.txt.gz" gives "readme.txt", and the size is that
// of the unpacked data.
TEST(PluginListing, SingleCompressedFileIsOneEntryNamedWithoutItsSuffix)
{
    TestFolder folder;
    // The first element fixes the type as a pair of C strings; the bare braces after it rely on
    // that.
    for (const auto &[name, tool] : {std::pair{"readme.txt.gz", "gzip"}, {"readme.txt.bz2", "bzip2"}, {"readme.txt.Z", "compress"}}) {
        SCOPED_TRACE(name);
        const std::string archive = makeSingleCompressed(folder.path(), name, "hello, world\n", tool);
        ASSERT_FALSE(archive.empty());
        auto entries = pluginFor("tar").list(archive);
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 1u);
        EXPECT_EQ((*entries)[0].name, "readme.txt");
        // "hello, world" and its newline make 13 bytes.
        EXPECT_EQ((*entries)[0].size, 13u);
    }
}

// libarchive reads a zero block as the end of an empty tar, so a disk image
// or other file starting with 512 zero bytes once listed nothing.
TEST(PluginListing, SingleCompressedFileStartingWithZeroBlocksIsStillOneEntry)
{
    TestFolder folder;
    // One tar block and eight of them, so that skipping a single zero block is not enough to pass.
    for (const size_t zeros : {512u, 4096u}) {
        // Built with a count because a literal would end at its first zero byte. With the nine
        // bytes of text the sizes are 521 and 4105.
        const std::string content = std::string(zeros, '\0') + "disk data";
        for (const auto &[name, tool] : {std::pair{"disk.img.gz", "gzip"}, {"disk.img.bz2", "bzip2"}, {"disk.img.Z", "compress"}}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(zeros));
            const std::string archive = makeSingleCompressed(folder.path(), name, content, tool);
            ASSERT_FALSE(archive.empty());
            auto entries = pluginFor("tar").list(archive);
            ASSERT_TRUE(entries.has_value());
            ASSERT_EQ(entries->size(), 1u);
            EXPECT_EQ((*entries)[0].name, "disk.img");
            EXPECT_EQ((*entries)[0].size, content.size());
            const std::string target = folder / "out";
            // Extracting by the listed name shows that listing and extraction agree on it, and
            // that the leading zeros are written out as well.
            EXPECT_EQ(pluginFor("tar").command(extractLine("tar", archive, target, "disk.img")), 0);
            EXPECT_EQ(readFile(target + "/disk.img"), content);
        }
    }
    // An empty tar, compressed, is still an archive without entries.
    const std::string emptyTar = makeSingleCompressed(folder.path(), "empty.tar.gz", std::string(10240, '\0'), "gzip");
    // 10240 zero bytes are twenty tar blocks with no data after them. The result must be an empty
    // list and not nullopt, which would mean that the archive did not open.
    auto entries = pluginFor("tar").list(emptyTar);
    ASSERT_TRUE(entries.has_value());
    EXPECT_TRUE(entries->empty());
}

// Lists sample archives that this program's own writers did not make. Where firstName is null, it
// is enough that the sample opens and has an entry.
TEST(PluginListing, AflSamplesList)
{
    struct Case { const char *sample; const char *kind; const char *firstName; };
    const Case cases[] = {{"rar", "rar", "limerick"}, {"zip", "zip", nullptr}, {"cab", "cab", nullptr},
                          {"lha", "lzh", nullptr},    {"arj", "arj", nullptr}, {"gzip", "tar", nullptr},
                          {"bzip2", "tar", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sample);
        const std::string path = aflSample(c.sample);
        ASSERT_FALSE(path.empty());
        auto entries = pluginFor(c.kind).list(path);
        ASSERT_TRUE(entries.has_value());
        // Fatal, because the first entry is read below.
        ASSERT_FALSE(entries->empty());
        if (c.firstName) {
            EXPECT_EQ((*entries)[0].name, c.firstName);
        }
    }
}

TEST(PluginListing, ShiftJisNamesComeOutAsUtf8)
{
    // In CP932 the second byte of 表, ソ and 予 is 0x5C, the backslash. Code that turns backslashes
    // into slashes byte by byte, before decoding, would break these names apart.
    const std::vector<ArchiveMember> members = {{"日本語/表.txt", "hyou\n"}, {"ソフト.txt", "soft\n"}, {"予定表.txt", "x"}};
    const MadeArchive cases[] = {
        {"lzh level 0", "lzh", [&](const std::string &d) { return makeLzhShiftJis(d, "sj.lzh", members); }},
        {"zip without flag", "zip", [&](const std::string &d) { return makeZip(d, "sj.zip", members, ZipNames::Cp932); }},
        {"zip with UTF-8 flag", "zip", [&](const std::string &d) { return makeZip(d, "u8.zip", members); }},
        {"rar 4", "rar", [&](const std::string &d) { return makeRar4Store(d, "sj.rar", members); }},
        {"rar 5", "rar", [&](const std::string &d) { return makeRar5Store(d, "u8.rar", members); }},
        {"arj", "arj", [&](const std::string &d) {
             // This writer is given names already in CP932. The conversion works on a copy, so
             // members keeps the UTF-8 names for the comparison below.
             std::vector<ArchiveMember> raw = members;
             for (auto &m : raw)
                 m.name = toCp932(m.name);
             return makeArjStore(d, "sj.arj", raw);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        const auto entries = listMade(c, folder);
        // Entries are compared by index, so the listing must also keep the order in which the
        // members were written.
        ASSERT_EQ(entries.size(), members.size());
        for (size_t i = 0; i < members.size(); ++i)
            EXPECT_EQ(entries[i].name, members[i].name);
    }
}

TEST(PluginListing, NamesInAnUnknownEncodingStayValidTextAndTheListingGoesOn)
{
    // Neither UTF-8 nor CP932 (0x80 is no lead byte, 0xFD to 0xFF are unused).
    const std::vector<ArchiveMember> members = {{"\x80\xFD\xFE.txt", "x"}, {"ok.txt", "y"}};
    const MadeArchive cases[] = {
        {"zip", "zip", [&](const std::string &d) { return makeZip(d, "odd.zip", members, ZipNames::Raw); }},
        {"lzh", "lzh", [&](const std::string &d) { return makeLzhShiftJis(d, "odd.lzh", members); }},
        {"rar", "rar", [&](const std::string &d) { return makeRar4Store(d, "odd.rar", members); }},
        {"arj", "arj", [&](const std::string &d) { return makeArjStore(d, "odd.arj", members); }},
        {"tar", "tar", [&](const std::string &d) { return makeTar(d, "odd.tar", members); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        const auto entries = listMade(c, folder);
        ASSERT_EQ(entries.size(), 2u);
        // Each undecodable byte becomes one replacement character, three for three, and the
        // readable ".txt" stays.
        EXPECT_EQ(entries[0].name, "\uFFFD\uFFFD\uFFFD.txt");
        // The entry after the odd one must still come through, unchanged.
        EXPECT_EQ(entries[1].name, "ok.txt");
    }
}

TEST(PluginListing, LongNameIsCutOnACharacterBoundary)
{
    TestFolder folder;
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += "あ"; // 3 bytes each: 600 bytes
    auto entries = pluginFor("tar").list(makeTar(folder.path(), "long.tar", {{name, "x"}}));
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    // substr counts bytes: 510 are 170 whole characters of three bytes. A cut at 511 or 512 would
    // leave part of the 171st and make the name invalid UTF-8.
    EXPECT_EQ((*entries)[0].name, name.substr(0, 510));
}

TEST(PluginListing, SizesBeyondThirtyTwoBits)
{
    struct Case { uint64_t size; };
    // 3 GiB still fits an unsigned 32-bit field but not a signed one; 5 GiB fits neither.
    for (uint64_t size : {3221225472ull, 5368709120ull}) {
        SCOPED_TRACE(size);
        TestFolder folder;
        auto entries = pluginFor("tar").list(makeSparseTar(folder.path(), "big.tar", size));
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 1u);
        EXPECT_EQ((*entries)[0].size, size);
        // The 32-bit field keeps the low half: 3221225472 stays as it is, while 5368709120 becomes
        // 1073741824.
        EXPECT_EQ((*entries)[0].size32, static_cast<uint32_t>(size));
    }
}

TEST(PluginListing, TimesAtTheEdgesOfThirtyTwoBits)
{
    struct Case { const char *name; int64_t utc; };
    // The epoch itself, a second before it, the largest signed 32-bit time, and the start of 2100.
    // Zero and -1 are real times here and must not be taken for "no time" or an error.
    const Case cases[] = {{"zero", 0}, {"minus-one", -1}, {"max32", 2147483647}, {"after2038", 4102444800}};
    std::vector<ArchiveMember> members;
    for (const auto &c : cases)
        members.push_back({c.name, "", c.utc});
    TestFolder folder;
    auto entries = pluginFor("tar").list(makeTar(folder.path(), "times.tar", members));
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Nine hours take max32 past the signed range: 2147483647 becomes 2147516047, which the
        // 64-bit calls must give whole.
        const int64_t local = cases[i].utc + 9 * 3600;
        EXPECT_EQ((*entries)[i].writeTimeEx, local);
        EXPECT_EQ((*entries)[i].accessTimeEx, local);
        // The 32-bit call wraps instead of clamping, so 2147516047 comes out as -2147451249.
        EXPECT_EQ((*entries)[i].writeTime, static_cast<int32_t>(local));
    }
}

TEST(PluginListing, TenThousandEntries)
{
    TestFolder folder;
    auto entries = pluginFor("zip").list(makeManyEntriesZip(folder.path(), "many.zip", 10000));
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 10000u);
    // The name of the last entry shows that the walk got to the end in order, which the count
    // alone would not.
    EXPECT_EQ(entries->back().name, "f/9999.txt");
}

TEST(PluginListing, EmptyArchiveOpensWithoutEntries)
{
    for (const auto &[kind, pluginKind] : {std::pair{"zip", "zip"}, {"tar", "tar"}, {"rar", "rar"}, {"arj", "arj"}}) {
        SCOPED_TRACE(kind);
        TestFolder folder;
        const Plugin &plugin = pluginFor(pluginKind);
        HARC h = plugin.openArchive(0, makeEmpty(folder.path(), kind).c_str(), 0);
        ASSERT_NE(h, 0u);
        ArchiveEntryInfo info{};
        // An empty archive gives a valid handle; it is findFirst that reports, with a nonzero
        // result, that there is no entry. The handle must still close normally.
        EXPECT_NE(plugin.findFirst(h, "*.*", &info), 0);
        EXPECT_EQ(plugin.closeArchive(h), 0);
    }
}

TEST(PluginListing, WhatIsNoArchiveDoesNotOpen)
{
    TestFolder folder;
    writeFile(folder / "notes.txt", "just some text, not an archive\n");
    // A plain open of a pipe for reading blocks until a writer comes, and none does here. A plugin
    // must refuse it by file type first, or this test hangs.
    ASSERT_EQ(mkfifo((folder / "pipe.zip").c_str(), 0600), 0);
    for (const char *kind : {"lzh", "zip", "cab", "arj", "tar", "rar"}) {
        SCOPED_TRACE(kind);
        const Plugin &plugin = pluginFor(kind);
        EXPECT_EQ(plugin.openArchive(0, (folder / "notes.txt").c_str(), 0), 0u);
        EXPECT_EQ(plugin.openArchive(0, (folder / "missing.zip").c_str(), 0), 0u);
        EXPECT_EQ(plugin.openArchive(0, (folder / "pipe.zip").c_str(), 0), 0u);
        // The path of a folder must be refused as well.
        EXPECT_EQ(plugin.openArchive(0, folder.path().c_str(), 0), 0u);
    }
    // The suffix alone must not make a single-entry archive: the content has to be compressed
    // data.
    writeFile(folder / "notes.txt.gz", "plain text under a compression suffix\n");
    EXPECT_EQ(pluginFor("tar").openArchive(0, (folder / "notes.txt.gz").c_str(), 0), 0u);
}

TEST(PluginListing, StaleAndNullHandlesAreRefused)
{
    TestFolder folder;
    const Plugin &plugin = pluginFor("zip");
    HARC h = plugin.openArchive(0, makeZip(folder.path(), "a.zip", sampleMembers()).c_str(), 0);
    ASSERT_NE(h, 0u);
    // A null record is refused with an error, and the handle stays open and can still be closed.
    EXPECT_NE(plugin.findFirst(h, "*.*", nullptr), 0);
    EXPECT_EQ(plugin.closeArchive(h), 0);
    ArchiveEntryInfo info{};
    // From here h is closed, and each call must notice that. The failure values differ: findFirst,
    // findNext and closeArchive fail with nonzero, getAttribute and getOriginalSizeEx with 0.
    EXPECT_NE(plugin.findFirst(h, "*.*", &info), 0);
    EXPECT_NE(plugin.findNext(h, &info), 0);
    EXPECT_NE(plugin.closeArchive(h), 0);
    EXPECT_EQ(plugin.getAttribute(h), 0);
    uint64_t size = 0;
    EXPECT_EQ(plugin.getOriginalSizeEx(h, &size), 0);
}

TEST(PluginListing, WildcardOfFindFirstSelectsEntries)
{
    TestFolder folder;
    const Plugin &plugin = pluginFor("zip");
    HARC h = plugin.openArchive(0, makeZip(folder.path(), "a.zip", sampleMembers()).c_str(), 0);
    ASSERT_NE(h, 0u);
    ArchiveEntryInfo info{};
    ASSERT_EQ(plugin.findFirst(h, "doc/*.TXT", &info), 0);
    EXPECT_STREQ(info.szFileName, "doc/readme.txt");
    // findNext goes on with the pattern given to findFirst, so "a.txt" must not turn up here.
    EXPECT_NE(plugin.findNext(h, &info), 0);
    plugin.closeArchive(h);
}

} // namespace
