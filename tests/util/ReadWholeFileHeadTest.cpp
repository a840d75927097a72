#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TreeMaker.h"
#include "util/VemoModule.h"

namespace {

// The start of a long text file, cut where a character ends.
TEST(ReadWholeFileHead, CutsALongerFileWhereACharacterEnds)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray content;
        qint64 limit;
        QString text;
    };
    const Case cases[] = {
        // UTF-8: a sequence the cut splits is left out; whole ones stay.
        {"utf8-split.txt", "a\xe3\x81\x82\xe3\x81\x84", 5, u"aあ"_qs},
        {"utf8-boundary.txt", "a\xe3\x81\x82\xe3\x81\x84", 4, u"aあ"_qs},
        {"utf8-four.txt", "ab\xf0\x9f\x98\x80", 5, u"ab"_qs},
        // CP932: a lead byte left alone at the cut is left out ...
        {"sjis-lead.txt", "a\x83\x5c\x94\x5c", 4, u"aソ"_qs},
        // ... but a trail byte in the lead range is not a lead byte.
        {"sjis-trail.txt", "a\x8f\xe6\x8f\xe6", 3, u"a乗"_qs},
        {"sjis-trail-lead.txt", "a\x8f\xe6\x8f\xe6", 4, u"a乗"_qs},
        {"sjis-runs.txt", "\x8f\xe6\x8f\xe6\x8f\xe6", 5, u"乗乗"_qs},
        // A file no longer than the limit reads whole, as ReadWholeFile reads it.
        {"short.txt", "ab\x82", 3, u"ab\ufffd"_qs},
        {"exact.txt", "a\xe3\x81\x82", 4, u"aあ"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::writeRawFile(path.toUtf8(), c.content));
        EXPECT_EQ(VemoModule::ReadWholeFileHead(path, c.limit).text, c.text);
    }

    const QString hidden = dir.filePath(QStringLiteral(".hidden.txt"));
    ASSERT_TRUE(testsupport::writeRawFile(hidden.toUtf8(), "text"));
    EXPECT_EQ(VemoModule::ReadWholeFileHead(hidden, 100).text, QString());
    EXPECT_EQ(VemoModule::ReadWholeFileHead(dir.filePath(QStringLiteral("missing.txt")), 100).text, QString());
}

// A file far larger than memory reads only as far as the limit.
TEST(ReadWholeFileHead, ReadsOnlyTheLimitOfAHugeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("first line\n");
    ASSERT_TRUE(file.resize(qint64(64) << 30)); // sparse: 64 GiB of zero bytes
    file.close();
    const QString text = VemoModule::ReadWholeFileHead(path, 1 << 20).text;
    EXPECT_EQ(text.size(), 1 << 20);
    EXPECT_TRUE(text.startsWith(u"first line\n"_qs));
}

} // namespace
