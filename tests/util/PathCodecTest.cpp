/*
 * Checks that paths survive the way from disk bytes to text and back, also when their names are
 * Shift_JIS or no valid text at all. Tests write files under raw names, decode the names as a
 * folder listing would, then encode the shown path and compare it with the original bytes. Reading
 * through VemoModule::ReadWholeFile shows that the rest of the program reaches the same file by
 * the decoded path. Names in one folder must also stay distinct after decoding, or one file would
 * hide another.
 */
#include <gtest/gtest.h>

#include "platform/PathCodec.h"
#include "TreeMaker.h"
#include "util/VemoModule.h"

namespace {

TEST(PathCodec, Utf8PathsStayPlainUtf8)
{
    // The last entry is the replacement character itself in valid UTF-8. It must come back as
    // those three bytes and not be taken for the mark of an undecodable byte.
    const QByteArray paths[] = {"", "/", "/tmp/a b/c.txt", "relative/\xe6\x97\xa5\xe6\x9c\xac",
                                "/tmp//double/", "\xef\xbf\xbd"};
    for (const QByteArray &raw : paths) {
        SCOPED_TRACE(raw.toStdString());
        const QString decoded = platform::decodePath(raw);
        EXPECT_EQ(decoded, QString::fromUtf8(raw));
        EXPECT_EQ(platform::encodePath(decoded), raw);
    }
}

TEST(PathCodec, ShiftJisNameIsShownDecodedAndReachesTheDisk)
{
    testsupport::RawTempDir dir;
    const QByteArray folder = dir.path().toUtf8();
    // The second byte of ソ, 5C, is an ASCII backslash, so code that looks for separators byte by
    // byte would cut this name in two.
    const QByteArray rawName = "\x83\x5c\x83\x74\x83\x67.txt";
    ASSERT_TRUE(testsupport::writeRawFile(folder + '/' + rawName, "\x83\x5c"));

    const QList<QByteArray> listed = testsupport::rawNamesIn(folder);
    ASSERT_EQ(listed.size(), 1);
    const QString name = platform::decodeFileName(folder, listed.first());
    EXPECT_EQ(name, u"ソフト.txt");

    const QString path = dir.path() + u'/' + name;
    EXPECT_EQ(platform::encodePath(path), folder + '/' + rawName);
    // The file holds the same two bytes as its name begins with, so its content is checked for
    // decoding as well.
    EXPECT_EQ(VemoModule::ReadWholeFile(path), u"ソ");
    // This deletes the sandbox itself; the destructor of dir then finds nothing to remove, which
    // does no harm.
    VemoModule::DeleteFolder(dir.path());
    EXPECT_FALSE(testsupport::rawPathExists(folder));
}

TEST(PathCodec, UndecodableNamesGetMarksAndStayApart)
{
    testsupport::RawTempDir dir;
    const QByteArray folder = dir.path().toUtf8();
    // 0xFD..0xFF are no bytes of code page 932; two names differ only there.
    const QByteArray rawNames[] = {"\x83\x5c\xfd.txt", "\x83\x5c\xfe.txt"};
    QStringList shown;
    for (const QByteArray &rawName : rawNames) {
        ASSERT_TRUE(testsupport::writeRawFile(folder + '/' + rawName, rawName));
        shown.append(platform::decodeFileName(folder, rawName));
    }
    EXPECT_NE(shown[0], shown[1]);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shown[i].startsWith(u"ソ"));
        EXPECT_TRUE(shown[i].contains(QChar::ReplacementCharacter));
        EXPECT_TRUE(shown[i].endsWith(u".txt"));
        const QString path = dir.path() + u'/' + shown[i];
        // The mark has lost the byte's value, yet encoding must bring back FD for one name and FE
        // for the other.
        EXPECT_EQ(platform::encodePath(path), folder + '/' + rawNames[i]);
        // The bad byte shows as one mark.
        EXPECT_EQ(VemoModule::ReadWholeFile(path).size(), rawNames[i].size() - 1);
    }
    // Listing the folder again shows the same names.
    EXPECT_EQ(platform::decodeFileName(folder, rawNames[1]), shown[1]);
}

// "ソ.txt" in UTF-8 and in Shift_JIS side by side, the UTF-8 one made before
// or only after the other was listed.
TEST(PathCodec, DecodedNameNeverHidesAUtf8Twin)
{
    // The two orders are different problems: with the twin already there, decoding the Shift_JIS
    // name can see the clash, but when the twin comes later, that name has already been given out
    // and must keep working.
    for (const bool utf8MadeLater : {false, true}) {
        SCOPED_TRACE(utf8MadeLater);
        testsupport::RawTempDir dir;
        const QByteArray folder = dir.raw();
        const QByteArray utf8Name = "\xe3\x82\xbd.txt";
        const QByteArray sjisName = "\x83\x5c.txt";
        ASSERT_TRUE(testsupport::writeRawFile(folder + '/' + sjisName, "sjis"));
        if (!utf8MadeLater) {
            ASSERT_TRUE(testsupport::writeRawFile(folder + '/' + utf8Name, "utf8"));
        }
        const QString sjisShown = platform::decodeFileName(folder, sjisName);
        if (utf8MadeLater) {
            ASSERT_TRUE(testsupport::writeRawFile(folder + '/' + utf8Name, "utf8"));
        }
        const QString utf8Shown = platform::decodeFileName(folder, utf8Name);

        EXPECT_NE(sjisShown, utf8Shown);
        // Different names are not enough; the contents show that each one leads to its own file
        // and that they are not swapped.
        EXPECT_EQ(VemoModule::ReadWholeFile(dir.path() + u'/' + utf8Shown), u"utf8");
        EXPECT_EQ(VemoModule::ReadWholeFile(dir.path() + u'/' + sjisShown), u"sjis");
    }
}

TEST(PathCodec, PathsThroughNonUtf8FoldersRoundTrip)
{
    testsupport::RawTempDir dir;
    const QByteArray folder = dir.path().toUtf8() + "/\x93\xfa\x96\x7b"; // "日本" in Shift_JIS
    const QByteArray file = folder + "/\x8c\xea.txt";                   // "語.txt"
    ASSERT_TRUE(testsupport::makeRawFolder(folder));
    ASSERT_TRUE(testsupport::writeRawFile(file, "deep"));

    // Folder and file name both need decoding here, and none of the parts was listed through
    // decodeFileName beforehand.
    const QString decoded = platform::decodePath(file);
    EXPECT_EQ(decoded, dir.path() + u"/日本/語.txt"_qs);
    EXPECT_EQ(platform::encodePath(decoded), file);
    EXPECT_EQ(VemoModule::ReadWholeFile(decoded), u"deep");
    // The walker's spelling: parent with a trailing "/", name on its own.
    EXPECT_EQ(platform::decodeFileName(folder + '/', "\x8c\xea.txt"), u"語.txt");
    // The double and the trailing slash must come through as written, though the folder was
    // decoded earlier without them.
    EXPECT_EQ(platform::encodePath(dir.path() + u"//日本/"_qs), dir.path().toUtf8() + "//\x93\xfa\x96\x7b/");
}

} // namespace
