/*
 * Tables of inputs and expected answers for the helpers that handle entry names: turning stored
 * bytes into UTF-8, repairing and shortening names, splitting them into path components and
 * matching them against patterns. The helpers are called independently, with no state carried
 * between cases.
 */
#include <gtest/gtest.h>

#include "NameText.h"
#include "SafePath.h"
#include "Wildcard.h"

namespace {

TEST(NameText, StoredBytesBecomeUtf8)
{
    struct Case { std::string raw; std::string utf8; };
    // Valid UTF-8 passes unchanged, CP932 is tried for the rest, and bytes that fit neither become
    // U+FFFD one by one, so two bad bytes give two replacement characters.
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"日本語.txt", "日本語.txt"},
        {"\x93\xfa\x96\x7b\x8c\xea.txt", "日本語.txt"},    // CP932
        {"\x95\x5c.txt", "表.txt"},                         // trail byte 0x5C stays part of the character
        {"\xff\xfe.txt", "\xEF\xBF\xBD\xEF\xBF\xBD.txt"},   // neither: replaced
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a UTF-16 surrogate is no UTF-8 (nor CP932)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(archivers::nameToUtf8(c.raw), c.utf8);
        EXPECT_TRUE(archivers::isValidUtf8(archivers::nameToUtf8(c.raw)));
    }
}

TEST(NameText, Cp932SecondBytesComeBackFromReadersThatMangleThem)
{
    struct Case { std::string mangled; std::string raw; };
    // Only a slash that follows a CP932 lead byte is turned back. In the second case 0x83 takes
    // the first slash as its trail byte, the next 0x83 takes "t", and the last slash therefore
    // stands alone as a separator.
    const Case cases[] = {
        {"\x95/.txt", "\x95\\.txt"},       // 表 with its second byte turned into "/"
        {"\x83/\x83t/a", "\x83\\\x83t/a"}, // ソフ, then a real separator
        {"doc/a.txt", "doc/a.txt"},
        {"日本/表", "日本/表"},                   // UTF-8 is left alone
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mangled);
        EXPECT_EQ(archivers::restoreCp932Backslashes(c.mangled), c.raw);
    }
}

TEST(NameText, TruncationKeepsWholeCharacters)
{
    struct Case { std::string text; size_t max; std::string out; };
    // The limit counts bytes, and あ takes three: "aあ" is four bytes long, so a limit of 3 leaves
    // only "a", and 5 leaves one あ of two.
    const Case cases[] = {{"abc", 5, "abc"}, {"abc", 2, "ab"}, {"aあ", 3, "a"}, {"aあ", 4, "aあ"}, {"あい", 5, "あ"}, {"", 0, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.max));
        EXPECT_EQ(archivers::truncateUtf8(c.text, c.max), c.out);
    }
}

TEST(SafePath, NamesThatLeaveTheFolderHaveNoComponents)
{
    using V = std::vector<std::string>;
    struct Case { const char *name; std::optional<V> parts; };
    // A ".." component is refused wherever it stands, even in "a/..", which would not climb above
    // the folder. Dots inside a longer name are ordinary characters. Empty and "." components are
    // dropped, and a name with nothing left after that is refused too.
    const Case cases[] = {
        {"a.txt", V{"a.txt"}},       {"doc/readme.txt", V{"doc", "readme.txt"}},
        {"./doc//a", V{"doc", "a"}}, {"doc/", V{"doc"}},
        {"-rf", V{"-rf"}},           {"..a/b..", V{"..a", "b.."}},
        {"../a", std::nullopt},      {"a/../../b", std::nullopt},
        {"a/..", std::nullopt},      {"/etc/passwd", std::nullopt},
        {"", std::nullopt},          {"./", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(archivers::safeComponents(c.name), c.parts);
    }
}

TEST(Wildcard, WindowsStyleMatching)
{
    struct Case { const char *pattern; const char *name; bool match; };
    // "*.*" also matches names without a dot, "*" runs across slashes, letter case is ignored, and
    // "?" takes one character rather than one byte. The pattern with many stars fails only at its
    // final "b", which would take a matcher that retries every split very long.
    const Case cases[] = {
        {"*.*", "noextension", true}, {"*", "doc/a.txt", true},   {"*.txt", "doc/A.TXT", true},
        {"doc/*.TXT", "doc/a.txt", true}, {"?.txt", "表.txt", true}, {"??.txt", "表.txt", false},
        {"a*b*c", "axxbyyc", true},   {"a*b*c", "axxbyy", false}, {"*.lzh", "a.lzh.txt", false},
        {"a.txt", "a.txt", true},     {"a.txt", "b.txt", false},  {"**a", "a", true},
        {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
        EXPECT_EQ(archivers::matchesWildcard(c.pattern, c.name), c.match);
    }
}

} // namespace
