/*
 * Checks text search under width, kana and letter-case folding, alone and combined. Most tests
 * pass a table of text, needle and folding to expectFinds, which compares the span that
 * TextFold::findIn returns with the expected one. Offsets and lengths count UTF-16 units of the
 * unfolded text, so a match may be longer than its needle. The last test skips searching and runs
 * the character functions over the whole code range.
 */
#include <gtest/gtest.h>

#include <QString>

#include "util/TextFold.h"

namespace textfoldtest {
namespace {

// The flags stand in the order width, kana, letter case.
constexpr TextFolding width{true, false, false};
constexpr TextFolding kana{false, true, false};
constexpr TextFolding letterCase{false, false, true};
constexpr TextFolding every{true, true, true};

struct Find {
    const char *text;
    const char *needle;
    TextFolding folding;
    qsizetype offset; // -1: not found
    // Length of the match in text, not of the needle; not checked when offset is -1.
    qsizetype length;
};

// A failed ASSERT returns from this helper, so the rest of that table is then not run.
void expectFinds(std::initializer_list<Find> cases)
{
    for (const Find &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.needle);
        const auto span = TextFold::findIn(QString::fromUtf8(c.text), QString::fromUtf8(c.needle), c.folding);
        if (c.offset < 0) {
            EXPECT_FALSE(span.has_value());
            continue;
        }
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->offset, c.offset);
        EXPECT_EQ(span->length, c.length);
    }
}

} // namespace

TEST(TextFold, widthFoldsFormsAndJoinsHalfWidthSoundMarks)
{
    // A joined pair counts as two units: "ﾃﾞｰﾀﾍﾞｰｽ" has 8 units and matches the 6 of "データベース". A
    // match may not end between a letter and its mark, so "テ" is not found in "ﾃﾞｰﾀ".
    expectFinds({
        {"ＶｅｍｏＳｅａｒｃｈ　２", "VemoSearch 2", width, 0, 12},
        {"VemoSearch 2", "ＶｅｍｏＳｅａｒｃｈ　２", width, 0, 12},
        {"ＶｅｍｏＳｅａｒｃｈ", "VemoSearch", {}, -1, 0},
        {"ﾌｧｲﾙをｹﾝｻｸ", "ファイルを検", width, -1, 0},
        {"ﾌｧｲﾙをｹﾝｻｸ", "ファイルをケンサク", width, 0, 9},
        // ｶﾞ is one character, ガ, and its span covers both halves.
        {"ﾃﾞｰﾀﾍﾞｰｽ", "データベース", width, 0, 8},
        {"xﾃﾞｰﾀ", "デ", width, 1, 2},
        {"ﾃﾞｰﾀ", "テ", width, -1, 0},
        {"ﾊﾟｿｺﾝ ｳﾞｧｲｵﾘﾝ ﾜﾞ", "パソコン ヴァイオリン ヷ", width, 0, 16},
        // A sound mark no katakana takes stands alone, as the full-width one.
        {"ｱﾞ", "ア゛", width, 0, 2},
        {"ｶﾞ", "゛", width, -1, 0},
        {"１２３円＄", "123円$", width, 0, 5},
        {"￥１００", "¥100", width, 0, 4},
    });
}

TEST(TextFold, kanaFoldsKatakanaToHiraganaKeepingSmallKanaAndTheLongVowel)
{
    // Small kana stay distinct from large ones, and "ヷ", which has no single hiragana partner, is
    // not split into "わ" and a mark.
    expectFinds({
        {"ヒラガナとカタカナ", "ひらがなとかたかな", kana, 0, 9},
        {"ヴァイオリン", "ゔぁいおりん", kana, 0, 6},
        {"ヴァイオリン", "ゔあいおりん", kana, -1, 0},
        {"コーヒー", "こーひー", kana, 0, 4},
        {"ヵヶヽヾ", "ゕゖゝゞ", kana, 0, 4},
        {"ヷ", "わ゛", kana, -1, 0},
        // Half-width katakana need width folding too.
        {"ｶﾀｶﾅ", "かたかな", kana, -1, 0},
        {"ｶﾞｲﾄﾞ", "がいど", {true, true, false}, 0, 5},
    });
}

TEST(TextFold, letterCaseFoldsEveryScriptAndWidth)
{
    // "𐐀" lies outside the basic plane and takes a surrogate pair, hence length 2.
    expectFinds({
        {"Hello World", "hello world", letterCase, 0, 11},
        {"ＨＥＬＬＯ", "ｈｅｌｌｏ", letterCase, 0, 5},
        {"ＨＥＬＬＯ", "hello", letterCase, -1, 0},
        {"ＨＥＬＬＯ", "hello", every, 0, 5},
        {"ΣΟΦΙΑ Москва", "σοφια москва", letterCase, 0, 12},
        {"\u212A", "k", letterCase, 0, 1}, // the Kelvin sign
        {"𐐀", "𐐨", letterCase, 0, 2},
        {"Hello", "hello", {}, -1, 0},
    });
}

TEST(TextFold, noNeedleAndLoneSurrogatesAreFoundNowhere)
{
    EXPECT_FALSE(TextFold::findIn(u"abc", u"", every).has_value());
    // The text really begins with this unit, yet half a pair is no character to search for.
    const QString lone(QChar(0xD800));
    EXPECT_FALSE(TextFold::findIn(lone + QStringLiteral("x"), lone, every).has_value());
}

// Over every character: folding twice changes nothing, nothing past plane 1
// folds, and every character said to start a folded one does.
TEST(TextFold, foldingIsSettledAndItsStartersAreRight)
{
    for (const TextFolding folding : {width, kana, letterCase, every}) {
        // The range takes in the surrogate code points too, which must also fold to something
        // stable.
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            const char32_t folded = TextFold::foldCharacter(c, folding);
            ASSERT_EQ(TextFold::foldCharacter(folded, folding), folded) << unsigned(c);
            if (c > 0x1FFFF)
                ASSERT_EQ(folded, c);
        }
    }
    for (const char32_t folded : {U'a', U'か', U'が', U'ぱ', U' ', U'゛'}) {
        for (const char32_t c : TextFold::charactersStarting(folded, every)) {
            const bool folds = TextFold::foldCharacter(c, every) == folded;
            // A character may also start a folded one by joining a following half-width mark: "ｶ"
            // with U+FF9E gives "ガ", which folds to "が". U+FF9F is the mark for the "ぱ" row.
            const bool joins = TextFold::foldCharacter(TextFold::composeHalfWidth(c, 0xFF9E), every) == folded
                || TextFold::foldCharacter(TextFold::composeHalfWidth(c, 0xFF9F), every) == folded;
            EXPECT_TRUE(folds || joins) << unsigned(c);
        }
    }
    // The loop above would pass on empty lists, so these known starters must be present.
    const auto aStarts = TextFold::charactersStarting(U'a', every);
    for (const char32_t c : {U'a', U'A', U'ａ', U'Ａ'})
        EXPECT_NE(std::find(aStarts.begin(), aStarts.end(), c), aStarts.end()) << unsigned(c);
    const auto gaStarts = TextFold::charactersStarting(U'が', every);
    for (const char32_t c : {U'が', U'ガ', U'ｶ'})
        EXPECT_NE(std::find(gaStarts.begin(), gaStarts.end(), c), gaStarts.end()) << unsigned(c);
}

} // namespace textfoldtest
