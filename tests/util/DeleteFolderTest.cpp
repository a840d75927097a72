/*
 * Runs VemoModule::DeleteFolder on real folders and looks at what is left on disk. The tests cover
 * a missing folder, odd names and modes, nested trees, and links both inside the work folder and
 * in its place. Link tests keep a second folder, "outside", whose contents must survive. Survival
 * is checked through raw names and lstat, so the checks do not depend on the path codec.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/PathCodec.h"
#include "TreeMaker.h"
#include "util/VemoModule.h"

namespace {

using testsupport::rawPathExists;

// The surviving sandbox shows that neither a missing child nor an empty path makes the delete fall
// back to the parent folder.
TEST(DeleteFolder, MissingFolderReturnsQuietly)
{
    testsupport::RawTempDir dir;
    VemoModule::DeleteFolder(dir.filePath(u"missing/"_qs));
    VemoModule::DeleteFolder(QString());
    EXPECT_TRUE(rawPathExists(dir.path().toUtf8()));
}

TEST(DeleteFolder, RemovesAFolderOfFilesWhateverTheirNamesAndModes)
{
    testsupport::RawTempDir dir;
    const QByteArray work = dir.path().toUtf8() + "/Temp";
    ASSERT_TRUE(testsupport::makeRawFolder(work));
    ASSERT_TRUE(testsupport::writeRawFile(work + "/a.txt", "a"));
    ASSERT_TRUE(testsupport::writeRawFile(work + "/.hidden", "h"));
    ASSERT_TRUE(testsupport::writeRawFile(work + "/ro.txt", "r"));
    // A read-only file can still be unlinked, because that needs write permission on its folder,
    // not on the file.
    ASSERT_EQ(::chmod((work + "/ro.txt").constData(), 0444), 0);
    ASSERT_TRUE(testsupport::writeRawFile(work + "/\x83\x5c\xff.txt", "s"));
    ASSERT_TRUE(testsupport::makeFifo(work + "/fifo"));
    // Passes the names through the codec as a listing would before the delete. The decoded text is
    // not needed.
    for (const QByteArray &name : testsupport::rawNamesIn(work))
        platform::decodeFileName(work, name);

    // The work folder as the program holds it: with its trailing "/".
    VemoModule::DeleteFolder(platform::decodePath(work) + u'/');
    EXPECT_FALSE(rawPathExists(work));
}

// Entries extracted into subfolders once stayed in the cache for ever.
TEST(DeleteFolder, RemovesTheWholeTreeAndFollowsNoLink)
{
    testsupport::RawTempDir dir;
    const QByteArray work = dir.path().toUtf8() + "/Temp";
    const QByteArray outside = dir.path().toUtf8() + "/outside";
    ASSERT_TRUE(testsupport::makeRawFolder(outside));
    ASSERT_TRUE(testsupport::writeRawFile(outside + "/keep.txt", "k"));
    // mkdir makes one level at a time, so parents come first; the empty suffix makes the work
    // folder itself.
    for (const char *folder : {"", "/sub", "/sub/deeper"})
        ASSERT_TRUE(testsupport::makeRawFolder(work + folder));
    ASSERT_TRUE(testsupport::writeRawFile(work + "/sub/inner.txt", "i"));
    ASSERT_TRUE(testsupport::writeRawFile(work + "/sub/deeper/\x83\x5c\xff.txt", "s"));
    ASSERT_TRUE(testsupport::writeRawFile(work + "/ro.txt", "r"));
    ASSERT_EQ(::chmod((work + "/ro.txt").constData(), 0444), 0);
    // One link lies at the top and one two levels down, so both the first level and the descent
    // meet a link to a folder.
    ASSERT_EQ(::symlink(outside.constData(), (work + "/link").constData()), 0);
    ASSERT_EQ(::symlink(outside.constData(), (work + "/sub/deeper/link").constData()), 0);

    VemoModule::DeleteFolder(platform::decodePath(work) + u'/');

    EXPECT_FALSE(rawPathExists(work));
    // Removing the links must not touch their target: keep.txt is still the one entry there.
    EXPECT_EQ(testsupport::rawNamesIn(outside), QList<QByteArray>{"keep.txt"});
}

// Someone who can write where the work folder lies must not point it at
// other files: a work folder that is a link is left as it is.
TEST(DeleteFolder, AWorkFolderThatIsALinkIsLeftAlone)
{
    testsupport::RawTempDir dir;
    const QByteArray outside = dir.path().toUtf8() + "/outside";
    const QByteArray work = dir.path().toUtf8() + "/cache/vemo-search/Temp";
    // The list stops at vemo-search, since Temp has to be free for the link made below.
    for (const char *folder : {"/outside", "/outside/sub", "/cache", "/cache/vemo-search"})
        ASSERT_TRUE(testsupport::makeRawFolder(dir.path().toUtf8() + folder));
    ASSERT_TRUE(testsupport::writeRawFile(outside + "/keep.txt", "k"));
    ASSERT_TRUE(testsupport::writeRawFile(outside + "/sub/keep.txt", "k"));
    ASSERT_EQ(::symlink(outside.constData(), work.constData()), 0);

    // The spelling matters because a trailing "/" makes the system resolve a link to its target,
    // so a plain lstat of "Temp/" would report a folder. The three forms must be treated alike.
    for (const QString &spelling : QStringList{platform::decodePath(work), platform::decodePath(work) + u'/',
                                    platform::decodePath(work) + QStringLiteral("//")})
        VemoModule::DeleteFolder(spelling);

    // This looks at the link itself, so it fails if the link was removed, even with the target
    // intact.
    EXPECT_TRUE(rawPathExists(work));
    QList<QByteArray> names = testsupport::rawNamesIn(outside);
    // readdir gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QList<QByteArray>{"keep.txt", "sub"}));
    // The name "sub" would still be listed if the folder had merely been emptied, so its file is
    // checked too.
    EXPECT_TRUE(rawPathExists(outside + "/sub/keep.txt"));
}

} // namespace
