#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "platform/PathCodec.h"
#include "TreeMaker.h"
#include "util/VemoModule.h"

namespace {

TEST(PathCodec, Utf8PathsStayPlainUtf8)
{
    // Beyond U+FFFF a character is a surrogate pair, whose low half must
    // not pass for an escape or a mark (U+10000 ends in U+DC00).
    const QByteArray paths[] = {"", "/", "/tmp/a b/c.txt", "relative/\xe6\x97\xa5\xe6\x9c\xac",
                                "/tmp//double/", "\xef\xbf\xbd", "/tmp/\xf0\x90\x80\x80", "\xf4\x83\x83\x83g"};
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

// Bytes that code page 932 decodes to nothing (0xFD..0xFF) or to a character
// it writes back otherwise (0xED 0x40, an NEC-selected IBM extension).
TEST(PathCodec, NamesCodePage932CannotGiveBackKeepTheirBytes)
{
    testsupport::RawTempDir dir;
    const QByteArray folder = dir.path().toUtf8();
    struct Case { QByteArray raw; const char16_t *shown; };
    const Case cases[] = {{"\x83\x5c\xfd.txt", u"ソ\uFFFD.txt"}, {"\x83\x5c\xfe.txt", u"ソ\uFFFD.txt"},
                          {"\xed\x40.txt", u"\u7E8A.txt"}};
    QStringList paths;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw.toHex().toStdString());
        ASSERT_TRUE(testsupport::writeRawFile(folder + '/' + c.raw, c.raw));
        EXPECT_EQ(platform::shownFileName(c.raw), QString::fromUtf16(c.shown));
        const QString path = dir.path() + u'/' + platform::decodeFileName(folder, c.raw);
        EXPECT_EQ(platform::encodePath(path), folder + '/' + c.raw);
        EXPECT_FALSE(paths.contains(path));
        paths.append(path);
        EXPECT_EQ(VemoModule::ReadWholeFile(path), platform::shownFileName(c.raw));
    }
}

// The path form is a function of the bytes: a text written out in another
// run, or by hand, finds the same names as one just decoded.
TEST(PathCodec, PathFormNeedsNoEarlierDecoding)
{
    testsupport::RawTempDir dir;
    const QByteArray folder = dir.path().toUtf8();
    ASSERT_TRUE(testsupport::writeRawFile(folder + "/\x83\x5c\x83\x74\x83\x67.txt", "sjis"));
    ASSERT_TRUE(testsupport::writeRawFile(folder + "/\x83\x5c\xfd.txt", "escaped"));
    EXPECT_EQ(platform::encodePath(dir.path() + u"/ソフト.txt"_qs), folder + "/\x83\x5c\x83\x74\x83\x67.txt");
    const QString escaped = dir.path() + u"/ソ"_qs + QChar(0xDCFD) + u".txt"_qs;
    EXPECT_EQ(platform::encodePath(escaped), folder + "/\x83\x5c\xfd.txt");
    EXPECT_EQ(platform::encodePath(dir.path() + u"/日本.txt"_qs), folder + "/\xe6\x97\xa5\xe6\x9c\xac.txt");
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

// Each call stands alone: a bad byte before does not taint the next text,
// and the control codes ICU swaps come back as themselves.
TEST(Cp932, DecodesAndEncodesEachTextOnItsOwn)
{
    struct Case { QByteArray bytes; bool clean; };
    const Case cases[] = {{"\xfd", false}, {"\x93\xfa\x96\x7b", true}, {"a\x1a\x1c\x7f", true}, {"\x83", false},
                          {"\x8c\xea.txt", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        bool clean = !c.clean;
        const QString text = platform::decodeCp932(c.bytes, &clean);
        EXPECT_EQ(clean, c.clean);
        if (c.clean) {
            bool encoded = false;
            EXPECT_EQ(platform::encodeCp932(text, &encoded), c.bytes);
            EXPECT_TRUE(encoded);
        }
    }
}

} // namespace
