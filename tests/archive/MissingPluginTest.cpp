// The messages for plugins that are not there, from a program copy that has
// no plugin anywhere on its search path.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/Archiver.h"
#include "archive/ArchiveKinds.h"
#include "archive/DllSearch.h"

namespace {

// Runs one extraction that has to fail and returns what went through messages.box(). The failure
// is checked here, so callers compare messages only; an empty result means the call failed without
// showing anything.
std::vector<ShownMessage> extractionMessages(const QString &archive)
{
    ExtractionMessages messages;
    // EXPECT and not ASSERT: gtest's fatal assertions return without a value, which does not
    // compile in a function that returns one.
    EXPECT_FALSE(Archiver::ExtractEntries(testWindowHandle, archive, QStringLiteral("a.txt"),
                                          QStringLiteral("/nonexistent/work"), messages.box()));
    return messages.shown;
}

} // namespace

// Runs all InCopyNoPlugins tests below in a child process and folds their outcome into one check.
TEST(MissingPlugins, MessagesFromAProgramCopyWithoutPlugins)
{
    const ChildResult child = runInProgramCopy(QStringLiteral("InCopyNoPlugins.*"), {});
    EXPECT_TRUE(childPassed(child));
}

TEST(InCopyNoPlugins, PresenceTestsFail)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    EXPECT_FALSE(DllExists(QStringLiteral("Unlha32.dll")));
    // Preset to some text so that the last check proves a failed search empties the folder, not
    // merely leaves it alone.
    QString folder = QStringLiteral("stale");
    EXPECT_FALSE(FindOnSearchPath(QStringLiteral("UNZIP32.DLL"), folder));
    EXPECT_EQ(folder, QString());
}

TEST(InCopyNoPlugins, ListingShowsTheMissingMessageOncePerArchive)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    struct Case {
        const char *file, *dll;
    };
    // Upper-case names and double endings are mixed in: DATA.LHA must lead to the same DLL as
    // a.lzh, and c.tar.gz, c.tar.bz2 and c.Z all to TAR32.DLL.
    const Case cases[] = {{"a.lzh", "UNLHA32.DLL"}, {"DATA.LHA", "UNLHA32.DLL"}, {"b.zip", "UNZIP32.DLL"},
                          {"c.tar.gz", "TAR32.DLL"}, {"c.tar.bz2", "TAR32.DLL"}, {"c.Z", "TAR32.DLL"},
                          {"d.arj", "UNARJ32.DLL"},  {"e.cab", "CAB32.DLL"},     {"f.rar", "UNRAR32.DLL"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A new folder for each case, so the one expected message can only be about this file.
        QTemporaryDir folder;
        ASSERT_TRUE(writeText(folder.filePath(QString::fromLatin1(c.file)), "x"));
        const QString dll = QString::fromLatin1(c.dll);
        const ListingRecorder events = searchFolder(folder.path(), ArchiveKind::AllArchives);
        const std::vector<ShownMessage> expected{
            {dll + QStringLiteral("がありません。\r\nこのアーカイブの内容を見るためには") + dll
                 + QStringLiteral("が必要です。"),
             QStringLiteral("エラー")}};
        EXPECT_EQ(events.messages, expected);
        EXPECT_TRUE(events.found.empty());
    }
    // Kinds not asked for, and files that are no archive, say nothing.
    QTemporaryDir folder;
    for (const char *name : {"a.lzh", "readme.txt", "noextension"})
        ASSERT_TRUE(writeText(folder.filePath(QString::fromLatin1(name)), "x"));
    // a.lzh lies in the folder too, but the mask holds only Zip, so its absent plugin must not be
    // mentioned.
    const ListingRecorder zipOnly = searchFolder(folder.path(), ArchiveKind::Zip);
    EXPECT_TRUE(zipOnly.messages.empty());
    EXPECT_TRUE(zipOnly.log.contains(QStringLiteral("P %1 TXT").arg(folder.filePath(QStringLiteral("readme.txt")))));
    // The blank at the end belongs to the line: the tag follows it, and a name without an
    // extension has an empty one.
    EXPECT_TRUE(zipOnly.log.contains(QStringLiteral("P %1 ").arg(folder.filePath(QStringLiteral("noextension")))));
    EXPECT_EQ(zipOnly.log.size(), 4); // the folder and its three files
}

TEST(InCopyNoPlugins, ExtractionShowsTheMissingMessage)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    struct Case {
        const char *archive, *dll;
    };
    const Case cases[] = {{"/d/a.lzh", "UNLHA32.DLL"}, {"/d/a.zip", "UNZIP32.DLL"},
                          {"/d/a.cab", "CAB32.DLL"},   {"/d/a.arj", "UNARJ32.DLL"},
                          {"/d/x.tgz", "TAR32.DLL"},   {"/d/x.tar.bz2", "TAR32.DLL"},
                          {"/d/a.rar", "UNRAR32.DLL"}};
    // The test creates nothing at these paths; the message has to come from the archive's name
    // alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.archive);
        const QString dll = QString::fromLatin1(c.dll);
        const std::vector<ShownMessage> expected{
            {dll + QStringLiteral("がありません。\r\nこの解凍作業を行うためには") + dll
                 + QStringLiteral("が必要です。"),
             QStringLiteral("エラー")}};
        EXPECT_EQ(extractionMessages(QString::fromLatin1(c.archive)), expected);
    }
    // Names without an archive extension still make the call return false, but silently.
    EXPECT_TRUE(extractionMessages(QStringLiteral("/d/plain.txt")).empty());
    EXPECT_TRUE(extractionMessages(QStringLiteral("/d/noextension")).empty());
}
