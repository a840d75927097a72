/*
 * Checks how an archiver command line is cut into tokens and then read as an extract request.
 * splitCommandLine gives the token list, or nothing when the quoting is bad; parseExtractCommand
 * also takes the options the line must carry and reads archive, folder and pattern by position.
 * Results are optionals, so the tests assert that one is present before reading its fields.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"

using archivers::parseExtractCommand;
using archivers::splitCommandLine;

namespace {

TEST(CommandLine, SplitsAtSpacesAndKeepsQuotedTextWhole)
{
    struct Case { const char *line; std::vector<std::string> tokens; };
    const Case cases[] = {
        {"", {}},
        {"x  a b ", {"x", "a", "b"}},
        {"x \"My Files/a.lzh\" b ", {"x", "My Files/a.lzh", "b"}},
        {"x \"a,b\"", {"x", "a,b"}},
        {"x a\"b c", {"x", "a\"b", "c"}},                      // a quote inside a bare part
        {"x \"say \"\"hi\"\" now\" end ", {"x", "say \"hi\" now", "end"}},
        {"x \"a b\"\"\" end ", {"x", "a b\"", "end"}},            // a quoted part that ends in a quote
        {"x \"\"\"lead.txt\" ", {"x", "\"lead.txt"}},            // one that starts with a quote
        {"x \"\"\"\" y ", {"x", "\"", "y"}},
        {"x \"\" y ", {"x", "", "y"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // A refusal would not equal even an empty list, so the empty line has to split into zero
        // tokens rather than fail.
        EXPECT_EQ(splitCommandLine(c.line), c.tokens);
    }
}

// A lone quote inside a quoted part would let a name end its part early.
TEST(CommandLine, UnescapedOrUnclosedQuotesAreRefused)
{
    // In x "a"b c the text runs on right after the closing quote. In x "a b"" the doubled quote
    // counts as one literal quote, so the part is never closed.
    const char *lines[] = {"\"", "x \"lead.txt ", "x \"say \"hi\" now\" ", "x \"a\"b c ", "x \"a b\"\" "};
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(splitCommandLine(line));
        EXPECT_FALSE(parseExtractCommand(line, {}));
    }
    // The decoy line of a path holding `" `: the archive part no longer ends at the inner quote.
    EXPECT_FALSE(parseExtractCommand("x  \"/d/a\" /elsewhere/ \"x.zip\" /t/ a.txt ", {}));
    // With its inner quotes doubled the same path stays one token, so the folder is /t/ and not
    // /elsewhere/.
    auto quoted = parseExtractCommand("x  \"/d/a\"\" /elsewhere/ \"\"x.zip\" /t/ a.txt ", {});
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->archive, "/d/a\" /elsewhere/ \"x.zip");
    EXPECT_EQ(quoted->folder, "/t/");
}

TEST(CommandLine, ReadsOptionsArchiveFolderAndNamePositionally)
{
    const std::vector<std::string> lzh = {"-a1", "-c0", "-jc1"};
    auto c = parseExtractCommand("x -a1 -c0 -jc1 \"/My Files/a.lzh\" /tmp/Temp/ doc/b.txt ", lzh);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->archive, "/My Files/a.lzh");
    EXPECT_EQ(c->folder, "/tmp/Temp/");
    EXPECT_EQ(c->pattern, "doc/b.txt");

    struct NameCase { const char *line; const char *name; };
    const NameCase names[] = {
        {"x  a.cab /tmp/ \"say \"\"hi\"\" now\" ", "say \"hi\" now"},
        {"x  a.cab /tmp/ \"a b\"\"\" ", "a b\""},
        {"x  a.cab /tmp/ \"\"\"a\"\"\" ", "\"a\""},
        {"x  a.cab /tmp/ \"a,b\"", "a,b"},
        {"x  a.cab /tmp/   doc/b.txt   ", "doc/b.txt"},
    };
    for (const auto &n : names) {
        SCOPED_TRACE(n.line);
        auto parsed = parseExtractCommand(n.line, {});
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->pattern, n.name);
    }

    // With no options expected, a leading dash means nothing special: -rf and -a1 land in the
    // name's position and are taken as names.
    auto cab = parseExtractCommand("x  a.cab /tmp/ -rf ", {});
    ASSERT_TRUE(cab);
    EXPECT_EQ(cab->pattern, "-rf");
    auto tar = parseExtractCommand("x a.tgz /tmp/ -a1 ", {});
    ASSERT_TRUE(tar);
    EXPECT_EQ(tar->archive, "a.tgz");
    EXPECT_EQ(tar->pattern, "-a1");
}

TEST(CommandLine, AnythingButTheExactOptionsIsRefused)
{
    // The options must match one by one, in order. Without -C, a.zip sits where -C is due; with an
    // added -o, that sits where the archive is due. A wrong-case command letter, a missing or
    // surplus name and an empty archive are refused too.
    const std::vector<std::string> zip = {"-s", "-V", "-i", "-C"};
    const char *lines[] = {
        "x -s -V -i a.zip /tmp/ a.txt ",     "x -s -V -i -C -o a.zip /tmp/ a.txt ", "x -C -i -V -s a.zip /tmp/ a.txt ",
        "X -s -V -i -C a.zip /tmp/ a.txt ",  "x -s -V -i -C a.zip /tmp/ ",          "x -s -V -i -C \"\" /tmp/ a.txt ",
        "x -s -V -i -C a.zip /tmp/ a b ",    "",
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(parseExtractCommand(line, zip));
    }
}

} // namespace
