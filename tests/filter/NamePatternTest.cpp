#include <gtest/gtest.h>

#include <QString>

#include "search/NamePattern.h"

namespace {

struct Case {
    const char *pattern;
    const char *name;
    bool matches;
};

void expectCases(const Case *begin, const Case *end)
{
    for (const Case *c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->pattern) + " ~ " + c->name);
        EXPECT_EQ(NamePattern(QString::fromUtf8(c->pattern)).matches(QString::fromUtf8(c->name)), c->matches);
    }
}

} // namespace

TEST(NamePattern, patternElements)
{
    const Case cases[] = {
        {"*", "README", true},
        {"*", ".hidden", true},
        {"*.*", "README", false},
        {"*.*", "a.txt", true},
        {"*.*", ".", true},
        {"a*b", "ab", true},
        {"a*b", "axxb", true},
        {"a*b", "axxbc", false},
        {"?", "", false},
        {"?", "a", true},
        {"?", "ab", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"#", "7", true},
        {"#", "x", false},
        {"#*", "1abc", true},
        {"#*", "abc1", false},
        {"##.txt", "42.txt", true},
        {"#", "\xEF\xBC\x91", false}, // a full-width digit is no digit here
        {"[abc]", "b", true},
        {"[abc]", "d", false},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[0-9][0-9]", "09", true},
        {"[!abc]", "d", true},
        {"[!abc]", "a", false},
        {"[!a-c]", "b", false},
        {"x", "x", true},
        {"x", "y", false},
        {"abc", "abcd", false},
        {"abc", "ab", false},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(NamePattern, bracketListsCaseAndWideCharacters)
{
    const Case cases[] = {
        // Inside brackets *, ? and # stand for themselves.
        {"[*]", "*", true},
        {"[*]", "a", false},
        {"[?]", "?", true},
        {"[?]", "a", false},
        {"[#]", "#", true},
        {"[#]", "5", false},
        // "!" negates only in first place.
        {"[a!]", "!", true},
        {"[a!]", "b", false},
        {"[!!]", "!", false},
        {"[!!]", "a", true},
        // "-" at the start or the end stands for itself.
        {"[-a]", "-", true},
        {"[a-]", "-", true},
        {"[a-]", "b", false},
        {"[!-]", "-", false},
        {"[!-]", "a", true},
        // Ranges by character code.
        {"[ぁ-ん]", "か", true},
        {"[ぁ-ん]", "カ", false},
        // Upper-casing both sides: letters match regardless of case.
        {"*.TXT", "a.txt", true},
        {"*.txt", "A.TXT", true},
        {"[a-c]", "B", true},
        {"[A-C]", "b", true},
        {"[!a]", "A", false},
        {"straße", "STRASSE", true},
        {"ÄÖ*", "äöx", true},
        {"ｱ*", "ｱｲ", true},
        // The examples users rely on.
        {"a[1].txt", "a1.txt", true},
        {"a[1].txt", "a[1].txt", false},
        // A character outside the basic plane is one character.
        {"?", "\xF0\x9F\x98\x80", true},
        {"[\xF0\x9F\x98\x80]", "\xF0\x9F\x98\x80", true},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// No "]" closes the list: the "[" is a plain character and the rest reads as usual.
TEST(NamePattern, unclosedBracketIsAPlainCharacter)
{
    const Case cases[] = {
        {"[", "[", true},
        {"a[b", "a[b", true},
        {"a[b", "ab", false},
        {"[*", "[anything", true},
        {"[*", "anything", false},
        {"*[", "x[", true},
        {"[?", "[x", true},
        {"[a]b[c", "ab[c", true},
        {"[]", "a", false},  // a list that holds nothing
        {"[!]", "a", true},  // the negation of nothing
        {"[!]", "", false},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(NamePattern, everythingPatterns)
{
    EXPECT_TRUE(NamePattern("*").matchesEverything());
    EXPECT_TRUE(NamePattern("***").matchesEverything());
    EXPECT_FALSE(NamePattern("*.*").matchesEverything());
    EXPECT_FALSE(NamePattern("").matchesEverything());
    EXPECT_FALSE(NamePattern("").matches("a"));
}

// Many stars before a letter the name lacks: a naive backtracking matcher
// takes time exponential in the stars; this one answers at once.
TEST(NamePattern, manyStarsStayFast)
{
    const QString longName(5000, u'a');
    EXPECT_FALSE(NamePattern("*a*a*a*a*a*a*a*a*a*a*a*a*b").matches(longName));
    EXPECT_TRUE(NamePattern("*a*a*a*a*a*a*a*a*a*a*a*a*").matches(longName));
    EXPECT_FALSE(NamePattern("*?*?*?*?*?*?*?*?*?*?*?*b").matches(longName));
    EXPECT_TRUE(NamePattern("*?*?*?*?*?*?*?*?*?*?*?*a").matches(longName));
}

TEST(NamePattern, aPatternServesManyNames)
{
    const NamePattern pattern("*.txt");
    EXPECT_TRUE(pattern.matches("a.txt"));
    EXPECT_FALSE(pattern.matches("日本語.doc"));
    EXPECT_TRUE(pattern.matches("日本語.TXT"));
    EXPECT_TRUE(pattern.matches("b.Txt"));
}

// With the foldings, both sides fold after upper-casing; the pattern's own
// characters keep their meaning only in ASCII.
TEST(NamePattern, foldedWidthsAndKana)
{
    struct FoldedCase {
        const char *pattern;
        const char *name;
        TextFolding folding;
        bool matches;
    };
    const TextFolding width{true, false, false};
    const TextFolding kana{false, true, false};
    const TextFolding both{true, true, false};
    const FoldedCase cases[] = {
        {"ﾃﾞｰﾀ*.txt", "データ一覧.txt", width, true},
        {"データ*", "ﾃﾞｰﾀ一覧.TXT", width, true},
        {"ﾃﾞｰﾀ*", "データ", {}, false},
        {"*.ＴＸＴ", "memo.txt", width, true},
        {"ＶＥＭＯ?", "vemo1", width, true},
        {"第#回", "第１回", width, true},
        {"第#回", "第１回", {}, false},
        {"報告　書", "報告 書", width, true},
        // One name character: ｶﾞ is one, so "?" takes it whole.
        {"?ｲﾄﾞ", "ｶﾞｲﾄﾞ", width, true},
        {"ｶ?", "ｶﾞ", width, false},
        {"かな*", "カナ入力.txt", kana, true},
        {"ヴ*", "ゔぁ", kana, true},
        {"ぁ*", "ア", kana, false},
        {"がいど", "ｶﾞｲﾄﾞ", both, true},
        {"[ｱ-ﾝ]*", "カタカナ", width, true},
        {"[ァ-ヶ]*", "ひらがな", kana, true},
        // A full-width star is a character to match, not a wildcard.
        {"a＊b", "a*b", width, true},
        {"a＊b", "axyzb", width, false},
    };
    for (const FoldedCase &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(NamePattern(QString::fromUtf8(c.pattern), c.folding).matches(QString::fromUtf8(c.name)), c.matches);
    }
}
