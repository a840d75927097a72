// The contained text with the foldings and the other Japanese encodings:
// real lines written in each encoding, searched through the raw bytes.
#include <gtest/gtest.h>

#include <QString>

#include "EncodedText.h"
#include "search/ContainedText.h"

namespace containedtextmatching {
namespace {

TextMatching folding(bool width, bool kana, bool letterCase)
{
    TextMatching matching;
    matching.foldWidth = width;
    matching.foldKana = kana;
    matching.ignoreCase = letterCase;
    matching.encodings = TextEncodings::all();
    return matching;
}

const TextMatching exact = folding(false, false, false);
const TextMatching width = folding(true, false, false);
const TextMatching kana = folding(false, true, false);
const TextMatching letterCase = folding(false, false, true);
const TextMatching every = folding(true, true, true);

constexpr TextEncoding encodings[] = {TextEncoding::Utf8,      TextEncoding::Cp932,   TextEncoding::EucJp,
                                      TextEncoding::Iso2022Jp, TextEncoding::Utf16Le, TextEncoding::Utf16Be};

struct Case {
    const char *what;
    const char16_t *text;
    const char16_t *needle;
    const TextMatching &matching;
    bool found;
};

// Each case in every encoding that can hold its text, whole and in blocks of
// one, two and three bytes.
void expectInEveryEncoding(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        for (const TextEncoding encoding : encodings) {
            const std::optional<QByteArray> bytes = testsupport::encodedAs(QString::fromUtf16(c.text), encoding);
            if (!bytes)
                continue;
            for (const size_t block : {ContainedText::defaultBlockSize, size_t(1), size_t(2), size_t(3)}) {
                SCOPED_TRACE(std::string(c.what) + " in " + encodingName(encoding).toStdString() + ", block "
                             + std::to_string(block));
                ContainedText contained(QString::fromUtf16(c.needle), c.matching, block);
                EXPECT_EQ(contained.bytesContain(*bytes), c.found);
            }
        }
    }
}

} // namespace

TEST(ContainedTextMatching, widthBlind)
{
    expectInEveryEncoding({
        {"full-width letters", u"検索ソフト\nＶｅｍｏＳｅａｒｃｈで探す\n", u"VemoSearch", width, true},
        {"half-width letters for full-width", u"VemoSearchで探す", u"ＶｅｍｏＳｅａｒｃｈ", width, true},
        {"half-width katakana with sound marks", u"ﾃﾞｰﾀﾍﾞｰｽの設定\nﾊﾟｽﾜｰﾄﾞ変更\n", u"データベース", width, true},
        {"a semi-voiced half-width katakana", u"ﾃﾞｰﾀﾍﾞｰｽの設定\nﾊﾟｽﾜｰﾄﾞ変更\n", u"パスワード", width, true},
        {"the ideographic space is a blank", u"第１回　定例会議", u"第1回 定例会議", width, true},
        {"half of a joined character", u"ﾃﾞｰﾀ", u"ﾃｰ", width, false},
        {"a lone sound mark is the full-width one", u"ｱﾞと書く", u"ア゛", width, true},
        {"without the option widths differ", u"ＶｅｍｏＳｅａｒｃｈ", u"VemoSearch", exact, false},
    });
}

TEST(ContainedTextMatching, kanaBlind)
{
    expectInEveryEncoding({
        {"hiragana for katakana", u"ソフトウェアの機能一覧", u"そふとうぇあ", kana, true},
        {"katakana for hiragana", u"ひらがなで書いた文", u"ヒラガナ", kana, true},
        {"ゔ and ヴ", u"ヴァイオリン教室", u"ゔぁいおりん", kana, true},
        {"small kana stay small", u"ヴァイオリン教室", u"ゔあいおりん", kana, false},
        {"the long vowel mark stays", u"コーヒーを一杯", u"こーひー", kana, true},
        {"without the option kana differ", u"ソフトウェア", u"そふとうぇあ", exact, false},
        // Made into text on its own, U+FEFF was once taken for a byte order
        // mark and left out of the bytes every hit must hold.
        {"a zero-width no-break space inside", u"xa\uFEFFby", u"a\uFEFFb", kana, true},
    });
}

TEST(ContainedTextMatching, caseBlind)
{
    expectInEveryEncoding({
        {"ASCII", u"2024/04/01 Error: File Not Found\n", u"file not found", letterCase, true},
        {"full-width", u"ＥＲＲＯＲが発生", u"ｅｒｒｏｒ", letterCase, true},
        {"Greek and Cyrillic", u"ギリシャ文字ΑΒΓとロシア語Москва", u"αβγとろしあ語москва", every, true},
        {"without the option case matters", u"Error: File Not Found", u"file not found", exact, false},
        {"every folding at once", u"ﾌｧｲﾙ ｹﾝｻｸ ＥＲＲＯＲ", u"ふぁいる　けんさく error", every, true},
    });
}

// 表 and ソ end in 0x5C in Shift_JIS: those are no backslashes, whatever the folding.
TEST(ContainedTextMatching, trailBytesStayInTheirCharacters)
{
    expectInEveryEncoding({
        {"表 and ソ hold no backslash", u"表示ソフト", u"\\", exact, false},
        {"nor a full-width one", u"表示ソフト", u"＼", width, false},
        {"a real one after them", u"表示ソフト C:\\", u"＼", width, true},
        {"a real one before them", u"\\表示する", u"\\表", exact, true},
    });
}

// Without the encodings asked for, EUC-JP, JIS and UTF-16 files read as they
// always have (as code page 932 or UTF-8), and their Japanese is not found.
TEST(ContainedTextMatching, otherEncodingsOnlyWhenAsked)
{
    for (const TextEncoding encoding : {TextEncoding::EucJp, TextEncoding::Iso2022Jp, TextEncoding::Utf16Le}) {
        SCOPED_TRACE(encodingName(encoding).toStdString());
        const QByteArray bytes = *testsupport::encodedAs(u"議事録を検索する"_qs, encoding);
        EXPECT_FALSE(ContainedText(u"議事録"_qs).bytesContain(bytes));
        EXPECT_TRUE(ContainedText(u"議事録"_qs, exact).bytesContain(bytes));
        TextMatching one;
        one.encodings = TextEncodings(encoding == TextEncoding::EucJp ? TextEncodings::EucJp
                                      : encoding == TextEncoding::Iso2022Jp ? TextEncodings::Jis
                                                                             : TextEncodings::Utf16);
        EXPECT_TRUE(ContainedText(u"議事録"_qs, one).bytesContain(bytes));
    }
    // A file none of the asked encodings takes holds no text.
    TextMatching utf8Only;
    utf8Only.encodings = TextEncodings(TextEncodings::Utf8);
    EXPECT_FALSE(ContainedText(u"abc"_qs, utf8Only).bytesContain("abc \xFF"));
}

// A log cut in the middle of its last character is searched as UTF-8.
TEST(ContainedTextMatching, aLogCutInItsLastCharacterIsUtf8)
{
    const QByteArray log = "2024-04-01 起動しました\n2024-04-01 \xE7\xB5";
    for (const TextMatching &matching : {TextMatching(), every}) {
        EXPECT_TRUE(ContainedText(u"起動"_qs, matching).bytesContain(log));
        EXPECT_TRUE(ContainedText(u"起動"_qs, matching, 3).bytesContain(log));
    }
}

TEST(ContainedTextMatching, firstHitInTheDecodedText)
{
    const ContainedText contained(u"データ"_qs, width);
    const auto hit = contained.firstHitIn(u"旧ﾃﾞｰﾀと新データ");
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->offset, 1);
    EXPECT_EQ(hit->length, 4);
    EXPECT_FALSE(ContainedText(u"データ"_qs).firstHitIn(u"旧ﾃﾞｰﾀ").has_value());
}

} // namespace containedtextmatching
