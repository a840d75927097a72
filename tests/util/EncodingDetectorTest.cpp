#include <gtest/gtest.h>

#include <QByteArray>

#include <random>

#include "EncodedText.h"
#include "util/EncodingDetector.h"
#include "util/TextDecode.h"

namespace encodingdetectortest {
namespace {

std::optional<TextEncoding> detect(const QByteArray &bytes, TextEncodings allowed, size_t piece = 0)
{
    EncodingDetector detector(allowed);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const size_t size = size_t(bytes.size());
    const size_t step = piece == 0 ? std::max<size_t>(size, 1) : piece;
    for (size_t at = 0; at < size; at += step)
        detector.feed(data + at, std::min(step, size - at));
    return detector.finish();
}

QByteArray encoded(const QString &text, TextEncoding encoding)
{
    return testsupport::encodedAs(text, encoding).value_or(QByteArray());
}

// Short texts as people write them: a word, a name, a line of prose, a
// title in katakana, one with half-width katakana and ASCII mixed in.
const char16_t *const shortTexts[] = {
    u"日本語",
    u"あいう",
    u"カタカナ",
    u"東京",
    u"大阪",
    u"検索",
    u"漢字",
    u"資料",
    u"こんにちは、世界。",
    u"ファイル名を指定してください",
    u"議事録（第３回）",
    u"ﾌｧｲﾙ名: report.txt",
    u"2024年4月1日 晴れ",
    u"表示する機能の一覧\r\n",
    u"ソフトウェア開発部",
};

} // namespace

TEST(EncodingDetector, takesShortTextsInTheirOwnEncoding)
{
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Cp932, TextEncoding::EucJp,
                                        TextEncoding::Iso2022Jp, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        for (const char16_t *text : shortTexts) {
            const QString original = QString::fromUtf16(text);
            const QByteArray bytes = encoded(original, encoding);
            if (bytes.isEmpty())
                continue;
            SCOPED_TRACE(qPrintable(encodingName(encoding) + u' ' + original));
            EXPECT_EQ(detect(bytes, TextEncodings::all()), encoding);
            EXPECT_EQ(detect(bytes, TextEncodings::all(), 1), encoding);
            const DecodedText decoded = decodeFileTextIn(bytes, TextEncodings::all());
            EXPECT_EQ(decoded.text, original);
        }
    }
}

// Half-width katakana in Shift_JIS pair up as EUC-JP kanji; they stay Shift_JIS.
TEST(EncodingDetector, halfWidthKatakanaStayShiftJis)
{
    for (const char16_t *text : {u"ｶﾀｶﾅ", u"ﾃｽﾄﾃﾞｰﾀ", u"ｺﾝﾆﾁﾊ", u"ｱｲｳｴｵ ｶｷｸｹｺ", u"実写"}) {
        const QString original = QString::fromUtf16(text);
        SCOPED_TRACE(qPrintable(original));
        EXPECT_EQ(detect(encoded(original, TextEncoding::Cp932), TextEncodings::all()), TextEncoding::Cp932);
    }
}

// Without the other encodings asked for, a file reads as it always has.
TEST(EncodingDetector, onlyTheAllowedEncodings)
{
    const QByteArray euc = encoded(u"こんにちは、世界。"_qs, TextEncoding::EucJp);
    EXPECT_EQ(detect(euc, TextEncodings()), TextEncoding::Cp932);
    EXPECT_EQ(detect(euc, TextEncodings(TextEncodings::Utf8)), std::nullopt);
    EXPECT_EQ(detect(euc, TextEncodings(TextEncodings::EucJp)), TextEncoding::EucJp);
    const QByteArray jis = encoded(u"日本語"_qs, TextEncoding::Iso2022Jp);
    EXPECT_EQ(detect(jis, TextEncodings()), TextEncoding::Utf8);
    const QByteArray utf16 = encoded(u"日本語"_qs, TextEncoding::Utf16Le);
    EXPECT_EQ(detect(utf16, TextEncodings()), TextEncoding::Cp932);
    // A terminal's "back to ASCII" escape makes no JIS text.
    EXPECT_EQ(detect("\x1b(B\x1b[mplain log\n", TextEncodings::all()), TextEncoding::Utf8);
}

// A log cut in the middle of its last character is still UTF-8, and the cut
// character is left out of its text.
TEST(EncodingDetector, aLastCharacterCutOffKeepsUtf8)
{
    for (const TextEncodings allowed : {TextEncodings(), TextEncodings::all()}) {
        for (const QByteArray &bytes :
             {QByteArray("log \xE6\x97\xA5\xE6\x97"), QByteArray("log \xF0\x9F\x98"), QByteArray("\xE3")}) {
            SCOPED_TRACE(bytes.toHex().toStdString());
            EXPECT_EQ(detect(bytes, allowed), TextEncoding::Utf8);
            EXPECT_EQ(detect(bytes, allowed, 1), TextEncoding::Utf8);
        }
    }
    EXPECT_EQ(decodeFileText("log \xE6\x97\xA5\xE6\x97"), u"log 日"_qs);
    // Not a cut: a bad byte before the end, or a byte no sequence starts with.
    EXPECT_EQ(detect("\xE6\x97 x", TextEncodings()), TextEncoding::Cp932);
    EXPECT_EQ(detect("log \xE0\x80", TextEncodings()), TextEncoding::Cp932);
}

// Binary files are read as they always were: never as EUC-JP, JIS or UTF-16.
TEST(EncodingDetector, binaryFilesAreNoneOfTheNewEncodings)
{
    std::mt19937 random(1234);
    std::vector<QByteArray> binaries = {
        QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000001000000010080600000016"), // PNG
        QByteArray::fromHex("1f8b0800000000000003cb48cdc9c95728cf2fca49e102000d0b1b0e0d000000"), // gzip
        QByteArray::fromHex("7f454c4602010100000000000000000002003e0001000000"),                 // ELF
        QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffdb004300"),               // JPEG
        QByteArray::fromHex("504b0304140000000800"),                                               // ZIP
        QByteArray(4096, '\0'),
    };
    for (int i = 0; i < 20; ++i) {
        QByteArray bytes(64 + i * 97, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random() & 0xFF);
        binaries.push_back(bytes);
    }
    for (const QByteArray &bytes : binaries) {
        SCOPED_TRACE(bytes.left(16).toHex().toStdString());
        EXPECT_EQ(detect(bytes, TextEncodings::all()), detect(bytes, TextEncodings()));
    }
}

} // namespace encodingdetectortest
