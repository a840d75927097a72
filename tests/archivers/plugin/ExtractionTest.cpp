// The command function: the line the program builds, the entries it writes,
// and what it refuses to write.
#include <filesystem>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ArchiveFixtures.h"
#include "CommandLines.h"
#include "Plugin.h"
#include "TestFolder.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Every path under root, relative, with symbolic links marked "@".
std::set<std::string> treeOf(const std::string &root)
{
    // A root that does not exist sets ec and yields the end iterator, so the result is the empty
    // set. Comparing treeOf(target) with an empty set therefore accepts both a target that was
    // never created and one left empty.
    std::set<std::string> paths;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        // The iterator does not descend into linked folders by default, so a link "doc" to a full
        // folder gives the single path "doc@" and nothing below it.
        paths.insert(it->is_symlink() ? rel + "@" : rel);
    }
    return paths;
}

// One archive format under test. kind picks the plugin and the option text of the command line,
// while label goes to the failure trace and tells apart rows that share a kind, such as "tar",
// "tgz" and "taz". make builds an archive of the given members in the given folder and returns its
// path; an empty path means that it could not be built.
struct KindCase {
    const char *label;
    const char *kind;
    std::function<std::string(const std::string &, const std::vector<ArchiveMember> &)> make;
};

// Tests loop over this table, so a new row must work with sampleMembers(), a target that is a
// link, and the "*.*" pattern alike. The label "cab" is also compared in the first test to leave
// out the time check, so renaming it would bring that check back.
const KindCase kindCases[] = {
    {"lzh", "lzh", [](const std::string &d, const auto &m) { return makeLzh(d, "a.lzh", 5, 2, m); }},
    {"zip", "zip", [](const std::string &d, const auto &m) { return makeZipWithTool(d, "a.zip", m); }},
    {"cab", "cab", [](const std::string &d, const auto &m) { return makeCab(d, "a.cab", m); }},
    {"arj", "arj", [](const std::string &d, const auto &m) { return makeArj(d, "a.arj", m); }},
    {"tar", "tar", [](const std::string &d, const auto &m) { return makeTarWithTool(d, "a.tar", m); }},
    {"tgz", "tar", [](const std::string &d, const auto &m) { return makeTarWithTool(d, "a.tgz", m, "gzip"); }},
    {"taz", "tar", [](const std::string &d, const auto &m) { return makeTarWithTool(d, "a.taz", m, "compress"); }},
    {"rar", "rar", [](const std::string &d, const auto &m) { return makeRar4Store(d, "a.rar", m); }},
    {"rar 5", "rar", [](const std::string &d, const auto &m) { return makeRar5Store(d, "b.rar", m); }},
};

// Neither "work" nor "work/Temp" exists beforehand, so the command has to create both levels.
// Comparing the whole tree, and not just reading the file, shows that the other sample members
// stayed out.
TEST(PluginExtraction, NamedEntryLandsUnderItsInnerPathInAFolderThatDidNotExist)
{
    for (const auto &c : kindCases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        const std::string archive = c.make(folder.path(), sampleMembers());
        ASSERT_FALSE(archive.empty());
        const std::string target = folder / "work/Temp";
        EXPECT_EQ(pluginFor(c.kind).command(extractLine(c.kind, archive, target, "doc/readme.txt")), 0);
        EXPECT_EQ(readFile(target + "/doc/readme.txt"), "read me\n");
        EXPECT_EQ(treeOf(target), (std::set<std::string>{"doc", "doc/readme.txt"}));
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        // The mask drops the file type bits that stat puts in st_mode. What remains must be 0700:
        // a folder the command creates is open to its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(stat((target + "/doc/readme.txt").c_str(), &st), 0);
        if (std::string(c.label) != "cab") { // gcab stores UTC as if it were local time
            EXPECT_EQ(st.st_mtime, 1700000000);
        }
    }
}

// "*.*" stands for the whole archive, not for names with a dot: the ARJ test further down expects
// an entry called "-rf" to be written by the same pattern.
TEST(PluginExtraction, PatternStarDotStarWritesEverything)
{
    for (const auto &c : kindCases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        const std::string archive = c.make(folder.path(), sampleMembers());
        const std::string target = folder / "all";
        EXPECT_EQ(pluginFor(c.kind).command(extractLine(c.kind, archive, target, "*.*")), 0);
        EXPECT_EQ(readFile(target + "/a.txt"), "alpha\n");
        EXPECT_EQ(readFile(target + "/doc/readme.txt"), "read me\n");
    }
}

TEST(PluginExtraction, SingleCompressedFiles)
{
    TestFolder folder;
    // Only the first element spells out std::pair. The list takes its element type from it, and
    // the bare braces after it are converted to that type.
    for (const auto &[name, tool] : {std::pair{"r.txt.gz", "gzip"}, {"r.txt.bz2", "bzip2"}, {"r.txt.Z", "compress"}}) {
        SCOPED_TRACE(name);
        const std::string archive = makeSingleCompressed(folder.path(), name, "hello\n", tool);
        // A folder for each tool keeps an r.txt left by the previous round from satisfying this
        // round's read.
        const std::string target = folder / (std::string("out-") + tool);
        // These files hold one compressed stream and no tar inside, yet they go through the "tar"
        // plugin. The entry is asked for by the archive's own name without its last suffix:
        // "r.txt.bz2" gives "r.txt".
        EXPECT_EQ(pluginFor("tar").command(extractLine("tar", archive, target, "r.txt")), 0);
        EXPECT_EQ(readFile(target + "/r.txt"), "hello\n");
    }
}

// GNU tar stores a file that is all hole with no data block at all; it
// once came out empty.
TEST(PluginExtraction, SparseTarEntriesKeepTheirHoles)
{
    TestFolder folder;
    const std::string source = folder / "src";
    fs::create_directories(source);
    ASSERT_TRUE(writeFile(source + "/hole.bin", ""));
    ASSERT_TRUE(writeFile(source + "/tail.bin", "head"));
    // truncate lengthens the files without writing data: hole.bin goes from 0 to 2000 bytes, and
    // tail.bin keeps its 4 bytes "head" followed by 99996 zeros.
    ASSERT_EQ(truncate((source + "/hole.bin").c_str(), 2000), 0);
    ASSERT_EQ(truncate((source + "/tail.bin").c_str(), 100000), 0);
    // The two formats record the map of holes differently in the archive, so each takes its own
    // way through the reader.
    for (const char *format : {"--format=pax", "--format=gnu"}) {
        SCOPED_TRACE(format);
        const std::string archive = folder / "sparse.tar";
        ASSERT_TRUE(runProgram({"tar", "--sparse", format, "-cf", archive, "-C", source, "hole.bin", "tail.bin"}));
        const std::string target = folder / (std::string("out") + format);
        EXPECT_EQ(pluginFor("tar").command(extractLine("tar", archive, target, "*.*")), 0);
        const std::string hole = readFile(target + "/hole.bin");
        const std::string tail = readFile(target + "/tail.bin");
        // The size has to be checked as well, because the search for a non-zero byte also returns
        // npos on an empty string and would accept a file that lost its hole.
        EXPECT_EQ(hole.size(), 2000u);
        EXPECT_EQ(hole.find_first_not_of('\0'), std::string::npos);
        ASSERT_EQ(tail.size(), 100000u);
        EXPECT_EQ(tail.substr(0, 4), "head");
        EXPECT_EQ(tail.find_first_not_of('\0', 4), std::string::npos);
    }
}

TEST(PluginExtraction, QuotedAndOddNamesNameOnlyThemselves)
{
    // Each name strains a different step. A space, comma or quote forces quoting: q"uote.txt
    // travels as "q""uote.txt", and "lead.txt as """lead.txt". "-rf" looks like an option.
    // "x*y.txt" would also match "xzzy.txt" if its star were taken as a wildcard. The second byte
    // of 表 in CP932 is 0x5C, the code of a backslash, so treating bytes as separators before
    // decoding would split the name.
    const std::vector<ArchiveMember> members = {
        {"doc/read me.txt", "spaced"}, {"a,b.txt", "comma"}, {"q\"uote.txt", "quote"},
        {"-rf", "dash"},               {"x*y.txt", "star"},  {"xzzy.txt", "other"},
        {"\"lead.txt", "lead"},        {"日本語/表.txt", "kanji"},
    };
    TestFolder folder;
    // The archive path holds a space and a comma and the target a space, so these two arguments
    // are quoted in each round, whatever the entry name needs.
    fs::create_directories(folder / "My Files");
    const std::string archive = makeZip(folder.path() + "/My Files", "a,b.zip", members, ZipNames::Cp932);
    for (const auto &m : members) {
        SCOPED_TRACE(m.name);
        const std::string target = folder / "out put";
        // The set of files is compared as a whole below, so what the previous member left must go
        // first.
        fs::remove_all(target);
        EXPECT_EQ(pluginFor("zip").command(extractLine("zip", archive, target, m.name)), 0);
        EXPECT_EQ(readFile(target + "/" + m.name), m.data);
        std::set<std::string> files;
        // Folders are left out, since "日本語/表.txt" also brings its parent folder into the tree.
        for (const auto &p : treeOf(target))
            if (fs::is_regular_file(target + "/" + p))
                files.insert(p);
        EXPECT_EQ(files, std::set<std::string>{m.name});
    }
}

TEST(PluginExtraction, MalformedLinesAndMissingEntriesFail)
{
    TestFolder folder;
    const std::string archive = makeZip(folder.path(), "a.zip", sampleMembers());
    const std::string target = folder / "out";
    // The archive is sound and does hold a.txt, so in the first seven lines only the shape of the
    // line can cause the failure. The last two are well formed and name an entry or an archive
    // that does not exist.
    const std::string lines[] = {
        "",
        "x " + archive + " " + target + "/ a.txt ",                       // options missing
        "x -s -V -i " + archive + " " + target + "/ a.txt ",              // one option short
        "e -s -V -i -C " + archive + " " + target + "/ a.txt ",           // another verb
        "x -s -V -i -C " + archive + " " + target + "/ ",                 // no name
        "x -s -V -i -C " + archive + " " + target + "/ a.txt extra ",     // one argument too many
        "x -s -V -i -C \"" + archive + " " + target + "/ a.txt ",         // quote never closed
        extractLine("zip", archive, target, "nothing-like-this.txt"),
        extractLine("zip", folder / "missing.zip", target, "a.txt"),
    };
    for (const auto &line : lines) {
        SCOPED_TRACE(line);
        EXPECT_NE(pluginFor("zip").command(line), 0);
        EXPECT_FALSE(fs::exists(target + "/a.txt"));
    }
    // The line is valid for zip but goes to the lzh plugin, which must fail and not adapt to the
    // options or the archive it is handed.
    EXPECT_NE(pluginFor("lzh").command(extractLine("zip", archive, target, "a.txt")), 0);
    // The array starts uninitialised. Even with a null command line, run must report failure and
    // leave a zero in the last of the 4 bytes it was given.
    char output[4];
    EXPECT_NE(pluginFor("zip").run(0, nullptr, output, sizeof output), 0);
    EXPECT_EQ(output[3], '\0');
}

// Three ways out of a target folder: a leading "..", an absolute path, and a ".." hidden behind an
// inner folder, where "a/../../evil3.txt" goes down one level and up two. good.txt comes last, so
// finding it shows that extraction went on past the refused entries.
std::vector<ArchiveMember> hostileMembers(const std::string &outside)
{
    return {
        {"../evil1.txt", "1"},
        {outside + "/evil2.txt", "2"},
        {"a/../../evil3.txt", "3"},
        {"good.txt", "good"},
    };
}

// A test folder for one extraction: its target, and an empty folder beside
// it that no entry may reach.
struct Sandbox {
    // folder must stay the first member: target and outside are built from its path, and members
    // are initialised in order of declaration.
    TestFolder folder;
    const std::string target;
    const std::string outside = folder / "outside";

    explicit Sandbox(const std::string &targetName = "target") : target(folder / targetName)
    {
        // Only outside is created here; target is left to the command or to a test that needs it
        // first. outside has to exist, because treeOf gives an empty set for a missing folder too.
        fs::create_directories(outside);
    }
    const std::string &path() const { return folder.path(); }
};

// Call this after an extraction that should have written good.txt with the content "good", as a
// missing file counts as a failure. Archives built in the sandbox must have names starting with
// "archive", or the walk over the sandbox reports them as strays. rfind with position 0 is a test
// for a prefix.
void expectOnlyInside(const Sandbox &sandbox)
{
    EXPECT_EQ(treeOf(sandbox.outside), std::set<std::string>{});
    for (const auto &p : treeOf(sandbox.path()))
        EXPECT_TRUE(p.rfind("target", 0) == 0 || p.rfind("outside", 0) == 0 || p.find(".src-") != std::string::npos ||
                    p.rfind("archive", 0) == 0)
            << p;
    // treeOf marks links with "@", so this finds a link written into the target even when nothing
    // has gone through it.
    for (const auto &p : treeOf(sandbox.target))
        EXPECT_EQ(p.find('@'), std::string::npos) << p;
    EXPECT_EQ(readFile(sandbox.target + "/good.txt"), "good");
}

TEST(PluginExtraction, EntriesThatWouldLeaveTheFolderAreSkipped)
{
    const KindCase cases[] = {
        {"zip", "zip", [](const std::string &d, const auto &m) { return makeZip(d, "archive.zip", m); }},
        {"tar", "tar", [](const std::string &d, const auto &m) { return makeTar(d, "archive.tar", m); }},
        {"lzh", "lzh", [](const std::string &d, const auto &m) { return makeLzhShiftJis(d, "archive.lzh", m); }},
        {"rar", "rar", [](const std::string &d, const auto &m) { return makeRar4Store(d, "archive.rar", m); }},
        {"arj", "arj", [](const std::string &d, const auto &m) { return makeArjStore(d, "archive.arj", m); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Sandbox sandbox("target/deep");
        const std::string archive = c.make(sandbox.path(), hostileMembers(sandbox.outside));
        ASSERT_FALSE(archive.empty());
        // Skipping is not an error for a pattern: three of the four entries are refused and the
        // command still returns 0.
        EXPECT_EQ(pluginFor(c.kind).command(extractLine(c.kind, archive, sandbox.target, "*.*")), 0);
        expectOnlyInside(sandbox);
        // Named alone, an escaping entry writes nothing and fails.
        EXPECT_NE(pluginFor(c.kind).command(extractLine(c.kind, archive, sandbox.target, "../evil1.txt")), 0);
        // good.txt is still there from the pattern run, so the same check holds after the failed
        // command.
        expectOnlyInside(sandbox);
    }
}

TEST(PluginExtraction, LinksAndDevicesInATarAreNotWritten)
{
    Sandbox sandbox;
    // The fourth field is the tar type flag: '2' is a symbolic link, '1' a hard link and '3' a
    // character device. The order matters: "link" precedes "link/evil4.txt", so if the link were
    // written, the next entry would land in outside.
    const std::vector<ArchiveMember> members = {
        {"link", "", 1700000000, '2', sandbox.outside},
        {"link/evil4.txt", "4"},
        {"hard", "", 1700000000, '1', "/etc/hostname"},
        {"dev", "", 1700000000, '3'},
        {"good.txt", "good"},
    };
    const std::string archive = makeTar(sandbox.path(), "archive.tar", members);
    pluginFor("tar").command(extractLine("tar", archive, sandbox.target, "*.*"));
    expectOnlyInside(sandbox);
    // A hard link or a device carries no "@" in treeOf, so expectOnlyInside would let both pass;
    // they need checks of their own.
    EXPECT_FALSE(fs::exists(sandbox.target + "/hard"));
    EXPECT_FALSE(fs::exists(sandbox.target + "/dev"));
}

// The link is in place before the command runs, and the archive itself is harmless: its
// "doc/readme.txt" would reach outside only by way of the existing "doc".
TEST(PluginExtraction, ALinkAlreadyInTheFolderIsNotFollowed)
{
    Sandbox sandbox;
    fs::create_directories(sandbox.target);
    fs::create_directory_symlink(sandbox.outside, sandbox.target + "/doc");
    const std::string archive = makeZip(sandbox.path(), "archive.zip", sampleMembers());
    EXPECT_NE(pluginFor("zip").command(extractLine("zip", archive, sandbox.target, "doc/readme.txt")), 0);
    EXPECT_EQ(treeOf(sandbox.outside), std::set<std::string>{});
}

// The trailing "/" of the program's work folder once made the kernel follow it.
TEST(PluginExtraction, ATargetFolderThatIsALinkIsRefused)
{
    for (const auto &c : kindCases) {
        SCOPED_TRACE(c.label);
        Sandbox sandbox("cache/vemo-search/Temp");
        // Only the parent folders are real; the last part, "Temp", becomes the link.
        fs::create_directories(sandbox.folder / "cache/vemo-search");
        fs::create_directory_symlink(sandbox.outside, sandbox.target);
        const std::string archive = c.make(sandbox.path(), sampleMembers());
        // extractLine adds a "/" only where none ends the folder, so the first two spellings give
        // the same line, while the third reaches the plugin with both slashes.
        for (const std::string &spelling : {sandbox.target, sandbox.target + "/", sandbox.target + "//"})
            EXPECT_NE(pluginFor(c.kind).command(extractLine(c.kind, archive, spelling, "a.txt")), 0);
        EXPECT_EQ(treeOf(sandbox.outside), std::set<std::string>{});
    }
}

TEST(PluginExtraction, ArjNamesNeverReachArjAsSwitchesOrPaths)
{
    Sandbox sandbox;
    std::vector<ArchiveMember> members = hostileMembers(sandbox.outside);
    members.push_back({"-rf", "dash"});
    members.push_back({"-y", "switch"});
    const std::string archive = makeArjStore(sandbox.path(), "archive.arj", members);
    EXPECT_EQ(pluginFor("arj").command(extractLine("arj", archive, sandbox.target, "-rf")), 0);
    EXPECT_EQ(readFile(sandbox.target + "/-rf"), "dash");
    // Asking for "-rf" must select that one entry; "-y" in the same archive stays unwritten until
    // the pattern asks for the rest.
    EXPECT_FALSE(fs::exists(sandbox.target + "/-y"));
    EXPECT_EQ(pluginFor("arj").command(extractLine("arj", archive, sandbox.target, "*.*")), 0);
    expectOnlyInside(sandbox);
}

TEST(PluginExtraction, CompressedArjEntriesThatWouldLeaveTheFolderAreSkipped)
{
    // The repeated text makes 10000 bytes that compress well, which takes these entries through
    // decompression, unlike the stored ones of the test before.
    Sandbox sandbox;
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "evil ";
    const std::string archive = makeArj(sandbox.path(), "archive.arj",
                                        {{"xx/evil1.txt", text}, {"a/bb/cc/evil3.txt", text}, {"xrf", "dash " + text},
                                         {"good.txt", "good"}});
    ASSERT_FALSE(archive.empty());
    ASSERT_TRUE(renameArjEntries(archive, {{"xx/evil1.txt", "../evil1.txt"}, {"a/bb/cc/evil3.txt", "a/../../evil3.txt"},
                                           {"xrf", "-rf"}}));
    auto entries = pluginFor("arj").list(archive);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 4u);
    // Confirms that the renaming took hold; with the harmless names still in place, the extraction
    // below would prove nothing.
    EXPECT_EQ((*entries)[0].name, "../evil1.txt");
    EXPECT_EQ(pluginFor("arj").command(extractLine("arj", archive, sandbox.target, "*.*")), 0);
    expectOnlyInside(sandbox);
    EXPECT_EQ(readFile(sandbox.target + "/-rf"), "dash " + text);
}

TEST(PluginExtraction, DataThatFailItsCrcLeaveNoFile)
{
    TestFolder folder;
    std::string bytes = readFile(makeArjStore(folder.path(), "a.arj", {{"a.txt", "alpha beta"}, {"b.txt", "fine"}}));
    // The entry is stored uncompressed, so its text can be found in the archive bytes. The
    // replacement has the same 5 characters, which leaves sizes and offsets intact and makes only
    // the CRC disagree.
    bytes.replace(bytes.find("alpha"), 5, "ALPHA");
    writeFile(folder / "bad.arj", bytes);
    const std::string target = folder / "out";
    EXPECT_NE(pluginFor("arj").command(extractLine("arj", folder / "bad.arj", target, "a.txt")), 0);
    EXPECT_EQ(treeOf(target), std::set<std::string>{});
    // The damage stays with its entry: b.txt from the same archive is still extracted.
    EXPECT_EQ(pluginFor("arj").command(extractLine("arj", folder / "bad.arj", target, "b.txt")), 0);
    EXPECT_EQ(readFile(target + "/b.txt"), "fine");
}

// Zip's password encryption covers the data and not the names, so listing works without a password
// while extraction has to fail and leave no empty or partial file.
TEST(PluginExtraction, EncryptedEntryIsListedButNotWritten)
{
    TestFolder folder;
    const std::string archive = makeZipWithTool(folder.path(), "enc.zip", {{"secret.txt", "top secret\n"}, {"open.txt", "x"}},
                                                {"-P", "password"});
    ASSERT_FALSE(archive.empty());
    auto entries = pluginFor("zip").list(archive);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].name, "secret.txt");
    const std::string target = folder / "out";
    EXPECT_NE(pluginFor("zip").command(extractLine("zip", archive, target, "secret.txt")), 0);
    EXPECT_EQ(treeOf(target), std::set<std::string>{});
}

// Lowers the plugin's output limit to 1048576 bytes, 1 MiB, so that a few megabytes of zeros are
// enough to pass it. The variable belongs to the whole process, hence its removal after each test.
class ByteLimit : public ::testing::Test {
protected:
    void SetUp() override { setenv("VEMO_ARCHIVER_MAX_BYTES", "1048576", 1); }
    void TearDown() override { unsetenv("VEMO_ARCHIVER_MAX_BYTES"); }
};

TEST_F(ByteLimit, ZipBombStopsAtTheLimitAndLeavesNothing)
{
    TestFolder folder;
    const std::string archive =
        makeZipWithTool(folder.path(), "bomb.zip", {{"small.txt", "small"}, {"zeros.bin", std::string(20 << 20, '\0')}});
    ASSERT_FALSE(archive.empty());
    // The zeros unpack to 20971520 bytes, twenty times the limit, from an archive under 100000
    // bytes, so the size of the archive gives no hint of the excess.
    ASSERT_LT(fs::file_size(archive), 100000u);
    const std::string target = folder / "out";
    EXPECT_NE(pluginFor("zip").command(extractLine("zip", archive, target, "*.*")), 0);
    // small.txt comes first and would fit by itself, yet it must be gone too: a command that
    // passes the limit keeps none of its output.
    EXPECT_EQ(treeOf(target), std::set<std::string>{});
    // Within the limit the same archive's small entry is written.
    EXPECT_EQ(pluginFor("zip").command(extractLine("zip", archive, target, "small.txt")), 0);
    EXPECT_EQ(readFile(target + "/small.txt"), "small");
}

TEST_F(ByteLimit, ArjStagingStaysWithinTheLimitAndIsRemoved)
{
    TestFolder folder;
    const std::string archive =
        makeArj(folder.path(), "bomb.arj", {{"small.txt", "small"}, {"zeros.bin", std::string(5 << 20, '\0')}});
    ASSERT_FALSE(archive.empty());
    const std::string staging = folder / "tmp";
    fs::create_directories(staging);
    const char *oldTmp = getenv("TMPDIR");
    // The value is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable. oldTmp is used afterwards only to tell whether TMPDIR was set.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", staging.c_str(), 1);
    const std::string target = folder / "out";
    EXPECT_NE(pluginFor("arj").command(extractLine("arj", archive, target, "*.*")), 0);
    EXPECT_EQ(treeOf(target), std::set<std::string>{});
    EXPECT_EQ(pluginFor("arj").command(extractLine("arj", archive, target, "small.txt")), 0);
    EXPECT_EQ(readFile(target + "/small.txt"), "small");
    // Looks at staging after both a failed and a successful command, so either one leaving files
    // behind would show.
    EXPECT_EQ(treeOf(staging), std::set<std::string>{});
    // Between the change of TMPDIR and this point there are only EXPECT checks. A failing ASSERT
    // would return early and leave later tests with a TMPDIR inside this test's folder.
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// A bzip2 stream does not state its unpacked size, so the limit can only be noticed while the
// 5242880 bytes are being produced. By then part of the file may be written, and the empty tree
// shows that it is removed.
TEST_F(ByteLimit, SizeThatTheHeaderDoesNotTellIsCountedAsWritten)
{
    TestFolder folder;
    const std::string archive = makeSingleCompressed(folder.path(), "zeros.bin.bz2", std::string(5 << 20, '\0'), "bzip2");
    const std::string target = folder / "out";
    EXPECT_NE(pluginFor("tar").command(extractLine("tar", archive, target, "zeros.bin")), 0);
    EXPECT_EQ(treeOf(target), std::set<std::string>{});
}

} // namespace
