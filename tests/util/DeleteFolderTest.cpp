#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "PathCodec.h"
#include "TreeMaker.h"
#include "VemoModule.h"

namespace {

using testsupport::rawPathExists;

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
    ASSERT_EQ(::chmod((work + "/ro.txt").constData(), 0444), 0);
    ASSERT_TRUE(testsupport::writeRawFile(work + "/\x83\x5c\xff.txt", "s"));
    ASSERT_TRUE(testsupport::makeFifo(work + "/fifo"));
    for (const QByteArray &name : testsupport::rawNamesIn(work))
        platform::decodeFileName(work, name);

    // The work folder as the program holds it: with its trailing "/".
    VemoModule::DeleteFolder(platform::decodePath(work) + u'/');
    EXPECT_FALSE(rawPathExists(work));
}

TEST(DeleteFolder, LeavesSubfoldersAndTheFolderHoldingThem)
{
    testsupport::RawTempDir dir;
    const QByteArray work = dir.path().toUtf8() + "/Temp";
    const QByteArray outside = dir.path().toUtf8() + "/outside";
    ASSERT_TRUE(testsupport::makeRawFolder(work));
    ASSERT_TRUE(testsupport::makeRawFolder(outside));
    ASSERT_TRUE(testsupport::writeRawFile(outside + "/keep.txt", "k"));
    ASSERT_TRUE(testsupport::makeRawFolder(work + "/sub"));
    ASSERT_TRUE(testsupport::writeRawFile(work + "/sub/inner.txt", "i"));
    ASSERT_TRUE(testsupport::writeRawFile(work + "/ro.txt", "r"));
    ASSERT_EQ(::chmod((work + "/ro.txt").constData(), 0444), 0);
    const QByteArray sjisName = "\x83\x5c\x83\x74\x83\x67.txt";
    ASSERT_TRUE(testsupport::writeRawFile(work + '/' + sjisName, "s"));
    ASSERT_EQ(::symlink(outside.constData(), (work + "/link").constData()), 0);
    platform::decodeFileName(work, sjisName);

    VemoModule::DeleteFolder(platform::decodePath(work));

    EXPECT_EQ(testsupport::rawNamesIn(work), QList<QByteArray>{"sub"});
    EXPECT_TRUE(rawPathExists(work + "/sub/inner.txt"));
    // A link is removed, never followed.
    EXPECT_TRUE(rawPathExists(outside + "/keep.txt"));
}

} // namespace
