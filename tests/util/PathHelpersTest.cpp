/*
 * Tests small text functions on paths that need no files on disk. Most use a shared table type and
 * a helper that runs a function over the table, so a new case is one more line. The inputs mix
 * slashes, backslashes and non-ASCII characters, because entry paths may use either separator
 * while the platform's own paths use "/".
 */
#include <gtest/gtest.h>

#include "util/FileOperation.h"
#include "util/GetFile.h"

namespace {

struct Case {
    QString in;
    QString out;
};

// N is taken from the array, so tables of different lengths work without a count. The procedure
// may be a plain function that takes the text and returns the result.
template <size_t N, typename Procedure>
void expectEach(const Case (&cases)[N], Procedure procedure)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(procedure(c.in), c.out);
    }
}

TEST(PathHelpers, AddBackslashEndsWithOneSlash)
{
    // Empty text stays empty, as adding a slash would turn it into the root folder. A final
    // backslash does not count as a separator, so "dir\" still gets its slash.
    const Case cases[] = {
        {u""_qs, u""_qs},
        {u"/"_qs, u"/"_qs},
        {u"/tmp"_qs, u"/tmp/"_qs},
        {u"/tmp/"_qs, u"/tmp/"_qs},
        {u"dir\\"_qs, u"dir\\/"_qs},
        // The katakana so is one character, never a separator.
        {u"/home/\u30bd"_qs, u"/home/\u30bd/"_qs},
    };
    expectEach(cases, FileOperation::AddBackslash);
}

TEST(PathHelpers, QuoteIfNeededQuotesSpaceCommaAndQuote)
{
    // The ideographic space and the tab do not cause quoting. A lone quote becomes four: it is
    // doubled, then put inside an outer pair.
    const Case cases[] = {
        {u"/home/me/My Documents/a.lzh"_qs, u"\"/home/me/My Documents/a.lzh\""_qs},
        {u"a,b"_qs, u"\"a,b\""_qs},
        {u"/tmp/a.lzh"_qs, u"/tmp/a.lzh"_qs},
        {u""_qs, u""_qs},
        {u"a\u3000b"_qs, u"a\u3000b"_qs},
        {u"a\tb"_qs, u"a\tb"_qs},
        // A quote is doubled, and quoted even without a space.
        {u"\"a b\""_qs, u"\"\"\"a b\"\"\""_qs},
        {u"a\"b"_qs, u"\"a\"\"b\""_qs},
        {u"\""_qs, u"\"\"\"\""_qs},
    };
    expectEach(cases, FileOperation::QuoteIfNeeded);
}

TEST(PathHelpers, SwapSeparatorsTurnsEntryPathsIntoPlatformForm)
{
    // With true, backslashes become slashes; with false, the other way round. Separators already
    // in the wanted form stay, as in the mixed path.
    EXPECT_EQ(FileOperation::SwapSeparators(u"doc\\sub\\a.txt"_qs, true), u"doc/sub/a.txt");
    EXPECT_EQ(FileOperation::SwapSeparators(u"doc/a.txt"_qs, false), u"doc\\a.txt");
    EXPECT_EQ(FileOperation::SwapSeparators(u"mixed/a\\b"_qs, true), u"mixed/a/b");
    EXPECT_EQ(FileOperation::SwapSeparators(u""_qs, true), u"");
}

TEST(PathHelpers, GetExtensionStopsAtEitherSeparator)
{
    // A dot counts after the last separator of either kind, so "dir.old" adds nothing. The result
    // is in capitals, full-width letters included. A leading dot counts too, which makes
    // ".profile" give "PROFILE".
    const Case cases[] = {
        {u"readme.txt"_qs, u"TXT"_qs},
        {u"archive.tar.gz"_qs, u"GZ"_qs},
        {u"/tmp/A.B/c.jpeg"_qs, u"JPEG"_qs},
        {u"/home/dir.old/file"_qs, u""_qs},
        {u"C:\\dir.old\\file"_qs, u""_qs},
        {u"dir/x.Lzh"_qs, u"LZH"_qs},
        {u"file."_qs, u""_qs},
        {u".profile"_qs, u"PROFILE"_qs},
        {u"noext"_qs, u""_qs},
        {u""_qs, u""_qs},
        {u"\u30bd.txt"_qs, u"TXT"_qs},
        {u"a.\uff54\uff58\uff54"_qs, u"\uff34\uff38\uff34"_qs},
    };
    expectEach(cases, FileOperation::GetExtension);
    // The same table runs through both functions, so they have to agree on each case.
    expectEach(cases, GetFile::GetFileExtension);
}

TEST(PathHelpers, TrimAtNullKeepsWhatComesBeforeTheFirstNul)
{
    // Text without a NUL gives an empty result, not the text itself: "abc" becomes "". With
    // several NULs the first one decides, so "a", NUL, "b", NUL gives "a".
    const Case cases[] = {
        {u"/usr/share"_qs + QString(8, QChar(0)), u"/usr/share"_qs},
        {QString(QChar(0)) + u"abc"_qs, u""_qs},
        {u"abc"_qs, u""_qs},
        {u""_qs, u""_qs},
        {u"a"_qs + QChar(0) + u"b"_qs + QChar(0), u"a"_qs},
    };
    expectEach(cases, FileOperation::TrimAtNull);
}

} // namespace
