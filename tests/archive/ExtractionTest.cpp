// Extraction through the built plugins, the way the result list does it:
// the entry name as listed, unpacked into a work folder that need not exist.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include "ArchiveFixtures.h"
#include "ArchiveTestSupport.h"
#include "Extraction.h"
#include "archive/Archiver.h"
#include "archive/ArchiveKinds.h"
#include "util/FileOperation.h"

using namespace testsupport;

// The window says why an extraction failed by the result our plugins give.
static_assert(int(archivers::CommandResult::Ok) == ARC_COMMAND_OK);
// Each pair is compared as plain integers at compile time, so renumbering either side stops the
// build here instead of letting the window give the wrong reason for a failure.
static_assert(int(archivers::CommandResult::BadCommandLine) == ARC_BAD_COMMAND_LINE);
static_assert(int(archivers::CommandResult::CannotOpenArchive) == ARC_CANNOT_OPEN_ARCHIVE);
static_assert(int(archivers::CommandResult::NoMatchingEntry) == ARC_NO_MATCHING_ENTRY);
static_assert(int(archivers::CommandResult::WriteFailed) == ARC_WRITE_FAILED);
static_assert(int(archivers::CommandResult::ByteLimitExceeded) == ARC_BYTE_LIMIT_EXCEEDED);
static_assert(int(archivers::CommandResult::OutOfMemory) == ARC_OUT_OF_MEMORY);

namespace {

// An unreadable or absent file comes back as "<missing>" rather than as empty text, so a
// comparison can tell a file that was never written from one that was written empty.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// Every file and link below folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // System brings in links whose target does not exist, and Hidden brings in dot files, so stray
    // output cannot hide from the checks. Folders are not listed themselves, and since
    // FollowSymlinks is not set the iterator does not descend through links to folders.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator gives entries in no promised order. Sorting lets callers compare the result
    // with a literal list, which must itself be written in sorted order.
    files.sort();
    return files;
}

// The listed name of the entry that is innerPath once its separators are swapped.
QString listedName(const QString &archive, qint32 kinds, const QString &innerPath)
{
    // The comparison uses a swapped copy, but the name is returned exactly as listed, because that
    // spelling is what the extraction call has to accept. With no match the result is an empty
    // string, which callers have to check before extracting.
    for (const ListedEntry &entry : listArchive(archive, kinds)) {
        if (FileOperation::SwapSeparators(entry.name, true) == innerPath)
            return entry.name;
    }
    return QString();
}

// One temporary folder per test, removed with everything in it when the object goes out of scope.
// Archives are made directly in folder(), while output goes to cache/Temp below it, so the two
// never mix. work() ends in a slash, so tests append an entry name to it directly.
struct Workspace {
    QTemporaryDir dir;
    std::string folder() const { return dir.path().toStdString(); }
    // Not made here: the plugin creates it.
    QString work() const { return dir.filePath(QStringLiteral("cache/Temp")) + u'/'; }
};

} // namespace

TEST(Extraction, EveryKindUnpacksTheListedEntryUnderItsInnerPath)
{
    // One table below covers all the kinds, so a single absent plugin skips the whole test.
    // bz2lib.so is needed as well, for the .tar.bz2 case.
    for (const char *plugin : {"unlha32.so", "unzip32.so", "cab32.so", "unarj32.so", "tar32.so",
                               "unrar32.so", "bz2lib.so"})
        if (!QFile::exists(builtPlugin(QString::fromLatin1(plugin))))
            GTEST_SKIP() << plugin << " is not built";
    Workspace space;
    const std::string f = space.folder();
    // All the archives are made while this table is being built, before the first one is tried. A
    // maker that fails leaves an empty path, which the loop catches before using it.
    const struct {
        std::string archive;
        qint32 kinds;
    } cases[] = {
        {makeLzh(f, "a.lzh", 5, 2), ArchiveKind::Lzh},
        {makeLzh(f, "b.lzh", 7, 0), ArchiveKind::Lzh},
        {makeLzh(f, "DATA.LHA", 6, 1), ArchiveKind::Lzh}, // listed as LZH, so extracted as LZH too
        {makeZipWithTool(f, "a.zip", sampleMembers()), ArchiveKind::Zip},
        {makeCab(f, "a.cab"), ArchiveKind::Cab},
        {makeArj(f, "a.arj"), ArchiveKind::Arj},
        {makeTarWithTool(f, "a.tar"), ArchiveKind::Tar},
        {makeTarWithTool(f, "a.tgz", sampleMembers(), "gzip"), ArchiveKind::Tar},
        {makeTarWithTool(f, "a.taz", sampleMembers(), "compress"), ArchiveKind::Tar},
        {makeTarWithTool(f, "a.tar.bz2", sampleMembers(), "bzip2"), ArchiveKind::Tar},
        {makeRar4Store(f, "a.rar", sampleMembers()), ArchiveKind::Rar},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archive);
        ASSERT_FALSE(c.archive.empty());
        const QString archive = fromStd(c.archive);
        // The inner path is looked up in the listing first, so the extraction gets the name in the
        // plugin's own spelling, whichever separator that uses.
        const QString name = listedName(archive, c.kinds, QStringLiteral("doc/readme.txt"));
        ASSERT_FALSE(name.isEmpty());
        // The work folder is removed before each case, so the plugin has to create it again and a
        // file left by the previous archive cannot satisfy the checks.
        QDir(space.work()).removeRecursively();
        EXPECT_TRUE(Archiver::ExtractEntries(testWindowHandle, archive, name, space.work(), {}));
        // The listed name may carry the other separator, so it is swapped before it is used as a
        // path on disk.
        EXPECT_EQ(readAll(space.work() + FileOperation::SwapSeparators(name, true)), QStringLiteral("read me\n"));
        // The exact list matters as much as the content: the archives also hold a.txt, and
        // unpacking it too would mean the name had been treated as more than one entry.
        EXPECT_EQ(filesBelow(space.work()), QStringList{QStringLiteral("doc/readme.txt")});
    }
}

TEST(Extraction, WholeLzhArchiveWithThePattern)
{
    REQUIRE_BUILT_PLUGIN("unlha32.so");
    Workspace space;
    const QString archive = fromStd(makeLzh(space.folder(), "whole.lzh", 6, 1));
    // The pattern goes where a single entry name would otherwise stand. Both files must come out,
    // with doc/ recreated below the work folder.
    EXPECT_TRUE(Archiver::ExtractLzh(testWindowHandle, archive, space.work(), QStringLiteral("*.*"), {}));
    EXPECT_EQ(filesBelow(space.work()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("doc/readme.txt")}));
}

// Names that need quoting, or that look like options, still name one entry.
TEST(Extraction, AwkwardNamesNameOnlyThemselves)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    REQUIRE_BUILT_PLUGIN("tar32.so");
    Workspace space;
    // Each name strains a different part of the command line: a space with a comma, a leading
    // dash, embedded quotes, and non-ASCII text with a space. The plain a.txt is there to show up
    // if another name selects too much.
    const std::vector<ArchiveMember> members{{"my file, 1.txt", "spaces"}, {"-rf", "dash"},
                                             {"say \"hi\" .txt", "quotes"}, {"a.txt", "plain"},
                                             {"名前 2.txt", "japanese"}};
    // Both archives hold the same members, so the ZIP and tar plugins have to read the same
    // awkward names in the same way.
    for (const std::string &archive : {makeZip(space.folder(), "odd.zip", members),
                                       makeTar(space.folder(), "odd.tar", members)}) {
        SCOPED_TRACE(archive);
        ASSERT_FALSE(archive.empty());
        for (const ArchiveMember &member : members) {
            const QString name = QString::fromStdString(member.name);
            SCOPED_TRACE(member.name);
            // Starting without a work folder for each member means the list below shows what this
            // one call wrote.
            QDir(space.work()).removeRecursively();
            EXPECT_TRUE(Archiver::ExtractEntries(testWindowHandle, fromStd(archive), name, space.work(), {}));
            // The result must be this single file. If "my file, 1.txt" were split at its space,
            // for instance, the plugin would look for other names and this list would not match.
            EXPECT_EQ(filesBelow(space.work()), QStringList{name});
            EXPECT_EQ(readAll(space.work() + name), QString::fromStdString(member.data));
        }
    }
}

// A path holding `" ` once ended its part early: the plugin read the decoy at
// the path's start and wrote into the folder named inside the path.
TEST(Extraction, QuotesInPathsAndNamesStayInsideTheirPart)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    REQUIRE_BUILT_PLUGIN("tar32.so");
    Workspace space;
    const QString D = space.dir.path();
    const QString elsewhere = D + QStringLiteral("/elsewhere/");
    // With D as the temporary folder this spells D/a" D/elsewhere/ ". Cut at the first quote and
    // space, it falls apart into D/a, which is the decoy archive, and D/elsewhere/, which would
    // then be taken as the output folder.
    const QString archiveFolder = D + QStringLiteral("/a\" ") + elsewhere + QStringLiteral(" \"");
    ASSERT_TRUE(QDir().mkpath(archiveFolder));
    // The decoy has the same entry names as the real archives but different data. Reading the
    // wrong archive therefore still succeeds, and it is the content check that shows it.
    ASSERT_FALSE(makeZip(space.folder(), "a", {{"a.txt", "decoy"}, {"q\" x", "decoy"}}).empty());
    const std::vector<ArchiveMember> members{{"a.txt", "right"}, {"q\" x", "quoted"}};
    for (const char *name : {"x.zip", "x.tar"}) {
        SCOPED_TRACE(name);
        // The archive is made under a plain name in the temporary folder and then moved, so the
        // awkward path plays no part in making it.
        const std::string made = std::string(name).ends_with(".zip") ? makeZip(space.folder(), name, members)
                                                                      : makeTar(space.folder(), name, members);
        // archiveFolder has no slash at its end, so its last two characters, a space and a quote,
        // become the start of the file name, as in ' "x.zip'.
        const QString archive = archiveFolder + QString::fromLatin1(name);
        ASSERT_TRUE(QFile::rename(fromStd(made), archive));
        // The second work folder has the same shape as the archive path, so the quote is tried in
        // the output part of the command line as well as in the archive part.
        for (const QString &work : {space.work(), D + QStringLiteral("/w\" ") + elsewhere + QStringLiteral(" \"/Temp/")}) {
            for (const ArchiveMember &member : members) {
                const QString entry = QString::fromStdString(member.name);
                QDir(work).removeRecursively();
                EXPECT_TRUE(Archiver::ExtractEntries(testWindowHandle, archive, entry, work, {}));
                EXPECT_EQ(filesBelow(work), QStringList{entry});
                EXPECT_EQ(readAll(work + entry), QString::fromStdString(member.data));
            }
        }
        // Nothing here creates D/elsewhere: mkpath made a folder of that name only beneath the one
        // starting with a". If it exists now, a path was cut and the plugin wrote into the
        // remainder.
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
    }
}

TEST(Extraction, EntriesEscapingTheFolderAreRefused)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    REQUIRE_BUILT_PLUGIN("tar32.so");
    Workspace space;
    // This folder lies in the temporary folder but not below the work folder. The absolute names
    // and links point into it, so a write that gets out lands where the test can see it.
    const QString outside = space.dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const std::string absolute = outside.toStdString() + "/absolute.txt";
    // The fields are name, data, time, tar type and link target, where type '2' is a symbolic link
    // and '1' a hard link. From cache/Temp, "../evil.txt" would land in cache/, and so would
    // "cache/../../evil2.txt", whose second ".." leaves the work folder. "up" points to "..", so a
    // file written through it would end up in cache/ too.
    const std::vector<ArchiveMember> tarMembers{
        {"../evil.txt", "x"},          {"cache/../../evil2.txt", "x"}, {absolute, "x"},
        {"up", "", 1700000000, '2', ".."}, {"up/through-link.txt", "x"},
        {"abs-link", "", 1700000000, '2', outside.toStdString()}, {"abs-link/via-abs.txt", "x"},
        {"hard", "", 1700000000, '1', absolute}, {"ok.txt", "fine"}};
    const std::vector<ArchiveMember> zipMembers{{"../evil.txt", "x"}, {absolute, "x"}, {"ok.txt", "fine"}};
    const QStringList archives{fromStd(makeTar(space.folder(), "evil.tar", tarMembers)),
                               fromStd(makeZip(space.folder(), "evil.zip", zipMembers, ZipNames::Raw))};
    // The snapshot is taken after both archives are made, so they count in both lists and a
    // difference can come only from the extractions.
    const QStringList before = filesBelow(space.dir.path());
    for (const QString &archive : archives) {
        SCOPED_TRACE(archive.toStdString());
        // The results are ignored on purpose, since a name may be refused or simply not be in this
        // archive; the files on disk decide. The work folder is not cleared between calls, so a
        // link left by one call is still there when the next writes a name that leads through it.
        for (const ArchiveMember &member : tarMembers)
            Archiver::ExtractEntries(testWindowHandle, archive, QString::fromStdString(member.name), space.work(), {});
        // The patterns ask for all members in a single call, so links and the files that go
        // through them are handled in one run as well.
        Archiver::ExtractEntries(testWindowHandle, archive, QStringLiteral("*"), space.work(), {});
        Archiver::ExtractEntries(testWindowHandle, archive, QStringLiteral("*.*"), space.work(), {});
        // The ordinary member must still come out. Without this, a plugin that unpacked nothing at
        // all would pass the checks below.
        EXPECT_EQ(readAll(space.work() + QStringLiteral("ok.txt")), QStringLiteral("fine"));
    }
    // Only the work folder gained files; links that lead out stay unfollowed.
    QStringList after = filesBelow(space.dir.path());
    // Paths are relative to the temporary folder, so output in the right place starts with
    // cache/Temp/ and is dropped. A file at cache/evil.txt does not match that prefix, stays in
    // the list and breaks the comparison.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [](const QString &path) { return path.startsWith(u"cache/Temp/"); }),
                after.end());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(filesBelow(outside).isEmpty());
}

TEST(Extraction, ShiftJisNamesAndArchivePaths)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    Workspace space;
    const std::string made = makeZip(space.folder(), "made.zip", {{"日本語/名前.txt", "中身\n"}}, ZipNames::Cp932);
    ASSERT_FALSE(made.empty());
    // The archive's own name on disk is Shift_JIS ("アーカイブ.zip").
    const QByteArray rawPath = QFile::encodeName(space.dir.path()) + "/\x83\x41\x81\x5b\x83\x4a\x83\x43\x83\x75.zip";
    // The new name is not valid UTF-8, so the rename goes through the C call with raw bytes
    // instead of passing the name through a QString.
    ASSERT_EQ(::rename(made.c_str(), rawPath.constData()), 0);

    // The folder is searched instead of listing a known path, because the test needs the archive's
    // path as the walk itself decodes it.
    const ListingRecorder events = searchFolder(space.dir.path(), ArchiveKind::Zip);
    ASSERT_EQ(events.found.size(), 1u);
    const ListedEntry &entry = events.found[0];
    EXPECT_EQ(entry.name, QStringLiteral("日本語/名前.txt"));
    EXPECT_TRUE(entry.dir.endsWith(QStringLiteral("/アーカイブ.zip")));
    // entry.dir is decoded text while the name on disk is Shift_JIS bytes. Success means the
    // decoded path still led to that file.
    EXPECT_TRUE(Archiver::ExtractEntries(testWindowHandle, entry.dir, entry.name, space.work(), {}));
    EXPECT_EQ(readAll(space.work() + QStringLiteral("日本語/名前.txt")), QStringLiteral("中身\n"));
}

TEST(Extraction, Bz2NeedsBz2LibOnTheSearchPath)
{
    REQUIRE_BUILT_PLUGIN("tar32.so");
    // The test below runs in a child process from a program copy that is given tar32.so and
    // nothing else, so bz2lib.so is not beside it. The parent only checks that the child passed.
    const ChildResult child = runInProgramCopy(QStringLiteral("InCopyTarWithoutBz2.*"),
                                               {{QStringLiteral("tar32.so"), builtPlugin(QStringLiteral("tar32.so"))}});
    EXPECT_TRUE(childPassed(child));
}

TEST(InCopyTarWithoutBz2, OnlyBz2ArchivesAreRefused)
{
    // The missing plugin is part of the setup, so the test is skipped when it runs outside the
    // program copy.
    SKIP_UNLESS_IN_PROGRAM_COPY();
    Workspace space;
    const QString bz2 = fromStd(makeTarWithTool(space.folder(), "x.tar.bz2", sampleMembers(), "bzip2"));
    const QString tgz = fromStd(makeTarWithTool(space.folder(), "x.tgz", sampleMembers(), "gzip"));
    ExtractionMessages messages;
    std::vector<ShownMessage> &shown = messages.shown;
    EXPECT_FALSE(
        Archiver::ExtractEntries(testWindowHandle, bz2, QStringLiteral("a.txt"), space.work(), messages.box()));
    // The whole list is compared, so a second message, or a different title, fails the test as
    // well.
    const std::vector<ShownMessage> expected{
        {QStringLiteral("BZ2LIB.DLLがありません。\r\nこのアーカイブの内容を見るためにはBZ2LIB.DLLが必要です。"),
         QStringLiteral("エラー")}};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(QFile::exists(space.work() + QStringLiteral("a.txt")));
    // The recorder keeps adding to the same list. Without clearing it, the message for the
    // .tar.bz2 would be counted against the .tgz.
    shown.clear();
    // The .tgz goes through the same tar plugin, which shows that the refusal depends on the
    // compression and not on the plugin.
    EXPECT_TRUE(Archiver::ExtractEntries(testWindowHandle, tgz, QStringLiteral("a.txt"), space.work(), messages.box()));
    EXPECT_TRUE(shown.empty());
    // Listing asks nothing of BZ2LIB.DLL.
    EXPECT_FALSE(listArchive(bz2, ArchiveKind::Tar).empty());
}

TEST(Extraction, EncryptedEntryIsListedAndFailsQuietly)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    Workspace space;
    // The last argument passes zip its password option. ZIP encryption covers the data but leaves
    // the entry names readable, which is why the listing below still works.
    const QString archive = fromStd(makeZipWithTool(space.folder(), "secret.zip", {{"hidden.txt", "secret text"}},
                                                    {"-P", "secret"}));
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_EQ(listedName(archive, 4, QStringLiteral("hidden.txt")), QStringLiteral("hidden.txt"));
    ExtractionMessages messages;
    std::vector<ShownMessage> &shown = messages.shown;
    EXPECT_FALSE(Archiver::ExtractEntries(testWindowHandle, archive, QStringLiteral("hidden.txt"), space.work(),
                                          messages.box()));
    // No password was given and nothing may be shown either, so the false result is the caller's
    // sole sign of failure.
    EXPECT_TRUE(shown.empty());
    // This holds both when no file was written, as readAll then gives "<missing>", and when a file
    // without the right text was left behind.
    EXPECT_NE(readAll(space.work() + QStringLiteral("hidden.txt")), QStringLiteral("secret text"));
}

// A name that is neither UTF-8 nor Shift_JIS is still listed, and the listed
// name extracts that entry.
TEST(Extraction, NamesInAnUnknownEncodingRoundTrip)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    Workspace space;
    // 0x80 cannot start a UTF-8 character, so the name does not decode as UTF-8.
    const QString archive = fromStd(makeZip(space.folder(), "raw.zip", {{"\x80\xff\xfe.txt", "odd"}}, ZipNames::Raw));
    ASSERT_FALSE(archive.isEmpty());
    const std::vector<ListedEntry> found = listArchive(archive, ArchiveKind::Zip);
    ASSERT_EQ(found.size(), 1u);
    // The spelling chosen for such a name is left open here. What counts is that it is not empty
    // and that the same string finds the entry again and names the file on disk.
    EXPECT_FALSE(found[0].name.isEmpty());
    EXPECT_TRUE(Archiver::ExtractEntries(testWindowHandle, archive, found[0].name, space.work(), {}));
    EXPECT_EQ(readAll(space.work() + found[0].name), QStringLiteral("odd"));
}
