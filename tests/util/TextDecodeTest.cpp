#include <gtest/gtest.h>

#include "util/TextDecode.h"

#include "platform/Cp932.h"

namespace {

TEST(TextDecode, DecodesUtf8WhenValidElseCodePage932)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"", u""_qs},
        {"plain", u"plain"_qs},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", u"日本語"_qs},
        // Three double-byte characters and four single ones: seven characters.
        {"\x83\x5c\x83\x74\x83\x67" "abcd", u"ソフトabcd"_qs},
        // Code page 932 as Windows reads it: the wave dash is U+FF5E, 0x5C a backslash.
        {"\x81\x60\x5c\x87\x40", u"\uff5e\\\u2460"_qs},
        {"\xb1\xb2", u"\uff71\uff72"_qs},
        {QByteArray("a\0b", 3), u"a"_qs + QChar(0) + u"b"_qs},
        {QByteArray("\x83\x5c\0\x83\x5c", 5), u"ソ"_qs + QChar(0) + u"ソ"_qs},
        // A lead byte with nothing after it still leaves a mark.
        {"ab\x82", u"ab\ufffd"_qs},
        {"x\xa0y", u"x\ufffdy"_qs},
        // Control codes stay as they are, whatever ICU's table says.
        {"\x1a\x1c\x7f\xa0\x83\x5c\x1a", u"\x1a\x1c\x7f\ufffd\u30bd\x1a"_qs},
        {"\x82\x1a" "b", u"\ufffd\x1a" "b"_qs},
        {"\x83\x5c\x82", u"ソ\ufffd"_qs},
        // 0x83 is a trail byte here, not a lone lead.
        {"\x82\x83", u"\uff43"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(decodeFileText(c.bytes), c.text);
    }
}

TEST(TextDecode, KeepsValidCharactersAroundBadBytes)
{
    const QString text = decodeFileText("\x83\x5cx\xa0\x82\x20y");
    EXPECT_TRUE(text.startsWith(u"ソx"));
    EXPECT_TRUE(text.endsWith(u" y"));
    EXPECT_FALSE(text.contains(QChar(0x1A)));
}

TEST(TextDecode, SurrogatesAndOverlongFormsReadAsCodePage932)
{
    EXPECT_EQ(decodeFileText("\xe3\x81\x82"), u"あ"_qs);
    for (const QByteArray &bytes : {QByteArray("\xed\xa0\x80"), QByteArray("\xc0\xaf")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(decodeFileText(bytes), platform::decodeCp932(bytes));
        EXPECT_NE(decodeFileText(bytes), QString::fromUtf8(bytes));
    }
}

} // namespace
