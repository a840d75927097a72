// vemo-find's command-line interface: options, rows, exit status.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include "ChildProgram.h"
#include "EncodedText.h"
#include "TreeMaker.h"

namespace {

// Runs the vemo-find program as a child process and checks what a caller sees: exit status,
// standard output and standard error. Each test fills a fresh folder T through raw-byte helpers,
// passes a command line to runVemoFind and compares the FindRun it gets back. Rows, JSON objects
// or a bare count arrive on standard output, while the found message and the errors arrive on
// standard error. In the cases here status 0 goes with a match, 1 with no match and 2 with a bad
// option, pattern or location.
struct FindRun {
    int code = -1;
    QString out;
    QString err;
};

FindRun runVemoFind(const QStringList &arguments)
{
    // The last argument limits the run, so a program that hangs fails its test instead of blocking
    // the suite.
    const testsupport::Finished run =
        testsupport::runToEnd({QStringLiteral(VEMO_FIND_PATH), testsupport::encodedArguments(arguments)}, 60000);
    // Bytes that are not valid UTF-8 would be replaced in this decoding, so a test that compares
    // raw bytes has to look at the Finished result itself.
    return {run.exitCode, QString::fromUtf8(run.output), QString::fromUtf8(run.errors)};
}

// googletest builds a new fixture for each test, so no test sees another's files. A fatal failure
// in SetUp keeps the test body from running.
class VemoFindTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root())); }
    // QTemporaryDir cannot remove names that are not UTF-8.
    void TearDown() override { testsupport::removeTreeOfAnyDepth(m_dir.path()); }
    // The closing slash lets names be appended directly, and makes the text equal to the folder
    // column of a row.
    QString root() const { return m_dir.path() + QStringLiteral("/T/"); }
    QByteArray raw(const QString &relative) const { return QFile::encodeName(root() + relative); }
    // The assertion leaves only this helper: after a failed write the test is marked failed but
    // its body goes on.
    void write(const QString &relative, const QByteArray &content = {})
    {
        ASSERT_TRUE(testsupport::writeRawFile(raw(relative), content));
    }

    // Destroyed after TearDown, which has by then removed the tree by raw names.
    QTemporaryDir m_dir;
};

TEST_F(VemoFindTest, ExitStatusAndMessages)
{
    // Serves two cases: the single match of "*", and a location that exists but is not a folder.
    write(QStringLiteral("a.txt"), "text");
    struct Case { QStringList args; int code; const char *stderrHas; };
    const QString missing = root() + QStringLiteral("missing");
    const QString file = root() + QStringLiteral("a.txt");
    // The cases with a bad option also give a valid pattern and location, so that the option alone
    // can cause status 2.
    const Case cases[] = {
        {{"*", root()}, 0, "1個見つかりました。"},
        {{"*.none", root()}, 1, "0個見つかりました。"},
        {{"*", missing}, 2, "no such folder"},
        {{"*", file}, 2, "not a folder"},
        {{}, 2, "PATTERN and LOCATION"},
        {{"*"}, 2, "PATTERN and LOCATION"},
        {{"--bogus", "*", root()}, 2, "bogus"},
        {{"--size-mode", "9", "*", root()}, 2, "--size-mode"},
        {{"--size-min", "1XB", "*", root()}, 2, "--size-min"},
        {{"--size-max", "", "*", root()}, 2, "--size-max"},
        {{"--archives", "lzh,foo", "*", root()}, 2, "--archives"},
        {{"--date-from", "2021/13/01", "*", root()}, 2, "--date-from"},
        {{"--attr-mode", "x", "*", root()}, 2, "--attr-mode"},
        {{"--encodings", "utf8,ebcdic", "*", root()}, 2, "--encodings"},
        {{"--encodings", "", "*", root()}, 2, "--encodings"},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(u' ')));
        const FindRun run = runVemoFind(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.stderrHas))) << qPrintable(run.err);
    }
    EXPECT_TRUE(runVemoFind({"--help"}).out.contains(QStringLiteral("--contains")));
}

TEST_F(VemoFindTest, RowsAreTabSeparatedWithEscapedTexts)
{
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("sub")));
    // The name holds a tab, a backslash and a newline, the three characters that would make a row
    // ambiguous if printed as they are.
    write(QStringLiteral("a\tb\\c\nd"), "12345");
    const FindRun run = runVemoFind({"-r", "*", root()});
    ASSERT_EQ(run.code, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // One row for the folder and one for the file; a raw newline in the file's name would give a
    // third line here.
    ASSERT_EQ(lines.size(), 2);
    // The window lists folders before files.
    EXPECT_EQ(lines[0].split(u'\t').mid(0, 4), QStringList({"sub", root(), "<Dir>", "----D-"}));
    const QStringList fields = lines[1].split(u'\t');
    // This split keeps empty parts, so the empty last field still counts towards the eight.
    ASSERT_EQ(fields.size(), 8);
    EXPECT_EQ(fields[0], QStringLiteral("a\\tb\\\\c\\nd"));
    EXPECT_EQ(fields.mid(1, 3), QStringList({root(), "5", "---A--"}));
    // Only the shape of the time is checked, since its value depends on when the test runs.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(fields[5]).hasMatch());
    EXPECT_EQ(fields[7], QString());
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("2個見つかりました。\n"))) << qPrintable(run.err);
}

// ESC and BEL in a name once reached the terminal raw (and could set its title).
TEST_F(VemoFindTest, ControlCharactersInNamesAreEscaped)
{
    // U+0085 takes two bytes in the file's name on disk but is expected back as the single escape
    // \x85, so the escaping goes by character, not by byte.
    write(QStringLiteral("e\x1b]0;t\x07\r\x7f\u0085x"), "x");
    const FindRun run = runVemoFind({"*", root()});
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.out.section(u'\t', 0, 0), QStringLiteral("e\\x1b]0;t\\x07\\r\\x7f\\x85x"));
}

TEST_F(VemoFindTest, JsonGivesOneObjectPerLine)
{
    write(QStringLiteral("new\nline \"quoted\""), "x");
    const FindRun run = runVemoFind({"--json", "*", root()});
    ASSERT_EQ(run.code, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // The newline in the name has to be escaped inside the JSON string, or the object would spread
    // over two lines.
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject row = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("new\nline \"quoted\""));
    EXPECT_EQ(row.value(QStringLiteral("folder")).toString(), root());
    // The size is a JSON string: toString() on a JSON number would give an empty text and fail
    // here.
    EXPECT_EQ(row.value(QStringLiteral("size")).toString(), QStringLiteral("1"));
    EXPECT_EQ(row.value(QStringLiteral("attributes")).toString(), QStringLiteral("---A--"));
    // A time such as 2021/01/31 12:34:56 has 19 characters: ten for the date, one blank, eight for
    // the time.
    for (const char *key : {"created", "modified", "accessed"})
        EXPECT_EQ(row.value(QString::fromLatin1(key)).toString().size(), 19) << key;
    EXPECT_EQ(row.value(QStringLiteral("tag")).toString(), QString());
}

TEST_F(VemoFindTest, SizesUnitsBytesAndCount)
{
    // 3 << 30 is 3221225472 bytes; as a sparse file it takes hardly any disk space.
    ASSERT_TRUE(testsupport::makeSparseFile(raw(QStringLiteral("big")), qint64(3) << 30, {}));
    write(QStringLiteral("small"), QByteArray(1000, 'x'));
    // Runs one search and reduces each row to "name=size" from its fields 0 and 2. The sorting
    // makes the comparison independent of the order of the rows.
    const auto sizesOf = [&](const QStringList &args) {
        QStringList sizes;
        for (const QString &line : runVemoFind(args + QStringList{"*", root()}).out.split(u'\n', Qt::SkipEmptyParts))
            sizes.append(line.section(u'\t', 0, 0) + u'=' + line.section(u'\t', 2, 2));
        sizes.sort();
        return sizes;
    };
    EXPECT_EQ(sizesOf({}), QStringList({"big=3GB", "small=1000"}));
    EXPECT_EQ(sizesOf({"--bytes"}), QStringList({"big=3221225472", "small=1000"}));
    // Mode 3 is used with a lower bound: 3 GB passes 2GB, 1000 bytes do not.
    EXPECT_EQ(sizesOf({"--size-mode", "3", "--size-min", "2GB"}), QStringList({"big=3GB"}));
    // Mode 2 is used with an upper bound. The value may have a fraction, a blank before the unit
    // and a unit in small letters.
    EXPECT_EQ(sizesOf({"--size-mode", "2", "--size-max", "1.5 kb"}), QStringList({"small=1000"}));
    // Mode 1 uses both bounds, and both include their own value: a file of exactly 1000 bytes
    // passes 1000 to 1000.
    EXPECT_EQ(sizesOf({"--size-mode", "1", "--size-min", "1000", "--size-max", "1000B"}), QStringList({"small=1000"}));

    const FindRun count = runVemoFind({"--count", "*", root()});
    EXPECT_EQ(count.code, 0);
    EXPECT_EQ(count.out, QStringLiteral("2\n"));
    EXPECT_TRUE(count.err.endsWith(QStringLiteral("2個見つかりました。\n")));
    // Both files are plain ones, so leaving plain entries out finds nothing and gives status 1.
    EXPECT_EQ(runVemoFind({"--no-plain", "*", root()}).code, 1);
}

TEST_F(VemoFindTest, ContainedTextSkipsSpecialFilesWithoutOpeningThem)
{
    ASSERT_TRUE(testsupport::makeFifo(raw(QStringLiteral("needle.pipe"))));
    // Only this file counts: the search is case-sensitive by default, and the pipe's name does not
    // make it a hit.
    write(QStringLiteral("hit.txt"), "a NEEDLE here");
    write(QStringLiteral("miss.txt"), "a needle here");
    // A FIFO opened for reading would never answer: the run would time out.
    const FindRun run = runVemoFind({"-c", "NEEDLE", "--count", "-r", "*", root()});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, QStringLiteral("1\n"));
}

TEST_F(VemoFindTest, FileChangingSizeWhileItIsRead)
{
    const QByteArray path = raw(QStringLiteral("changing.txt"));
    // The needle stands behind 4 MiB of filler, so a search has to read to the very end to find
    // it, which leaves time for the file to shrink meanwhile.
    const QByteArray large = QByteArray(4 << 20, 'a') + "NEEDLE";
    write(QStringLiteral("changing.txt"), large);
    std::atomic<bool> stop{false};
    // Starts with the short content and then alternates between the two, until stop is set.
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            testsupport::writeRawFile(path, i % 2 ? large : QByteArray("short"));
    });
    for (int i = 0; i < 10; ++i) {
        const FindRun run = runVemoFind({"-c", "NEEDLE", "*", root()});
        // Either status is right, depending on what the file held at that moment; a crash or an
        // error is not. The checks in this loop are EXPECT ones because an ASSERT would return
        // with the writer still joinable, which ends the process.
        EXPECT_TRUE(run.code == 0 || run.code == 1) << run.code;
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        EXPECT_LE(lines.size(), 1);
        if (run.code == 0) {
            EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("changing.txt\t")));
        }
    }
    // Has to come before join(), as the writer's loop ends only on this flag.
    stop = true;
    writer.join();
}

// The Japanese options end to end: every encoding's file found only when
// asked for, the foldings in names and in contents.
TEST_F(VemoFindTest, JapaneseEncodingsAndFoldings)
{
    const QString text = QStringLiteral("カタカナの議事録\nNeedle\n");
    // One file per encoding, named after it, so the names found tell which encodings were tried.
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Cp932, TextEncoding::EucJp,
                                        TextEncoding::Iso2022Jp, TextEncoding::Utf16Le, TextEncoding::Utf16Be})
        write(encodingName(encoding) + QStringLiteral(".txt"), *testsupport::encodedAs(text, encoding));
    // Half-width katakana: the voiced sound mark is a character of its own here, so folding has to
    // join two characters into one.
    write(QStringLiteral("ﾃﾞｰﾀ.txt"), "x");
    // Takes the list by value because it appends the pattern and the location to it.
    const auto names = [&](QStringList args) {
        QStringList found;
        for (const QString &line : runVemoFind(args << QStringLiteral("*") << root()).out.split(u'\n', Qt::SkipEmptyParts))
            found << line.section(u'\t', 0, 0);
        found.sort();
        return found;
    };
    // Without --encodings only code page 932 and UTF-8 are searched.
    EXPECT_EQ(names({"-c", "議事録"}), QStringList({"Shift_JIS.txt", "UTF-8.txt"}));
    EXPECT_EQ(names({"-c", "議事録", "--encodings", "all"}).size(), 6);
    // The one word utf16 stands for both byte orders.
    EXPECT_EQ(names({"-c", "議事録", "--encodings", "eucjp,utf16"}),
              QStringList({"EUC-JP.txt", "UTF-16BE.txt", "UTF-16LE.txt"}));
    // The files hold the word in katakana and the query is in hiragana, so it matches only with
    // --fold-kana.
    EXPECT_EQ(names({"-c", "かたかな", "--encodings", "all"}), QStringList());
    EXPECT_EQ(names({"-c", "かたかな", "--fold-kana", "--encodings", "all"}).size(), 6);
    // ASCII reads the same as code page 932 or UTF-8; UTF-16 does not.
    EXPECT_EQ(names({"-c", "ＮＥＥＤＬＥ", "--fold-width", "--ignore-case"}),
              QStringList({"EUC-JP.txt", "ISO-2022-JP.txt", "Shift_JIS.txt", "UTF-8.txt"}));
    // Width folding alone turns the query into NEEDLE, which still differs from Needle in case.
    EXPECT_EQ(names({"-c", "ＮＥＥＤＬＥ", "--fold-width"}), QStringList());

    const FindRun folded = runVemoFind({"--fold-width", "データ*", root()});
    EXPECT_EQ(folded.code, 0);
    EXPECT_TRUE(folded.out.startsWith(QStringLiteral("ﾃﾞｰﾀ.txt\t"))) << qPrintable(folded.out);
    EXPECT_EQ(runVemoFind({"データ*", root()}).code, 1);
}

TEST_F(VemoFindTest, LocationWhoseNameIsNotUtf8)
{
    const QByteArray sjisFolder = "\x83\x74\x83\x48\x83\x8b\x83\x5f"; // フォルダ in Shift_JIS
    // The path is joined as bytes, because these are not valid UTF-8 and a QString decoded from
    // them as UTF-8 would not lead back to them.
    ASSERT_TRUE(testsupport::makeRawFolder(raw(QString()) + sjisFolder));
    ASSERT_TRUE(testsupport::writeRawFile(raw(QString()) + sjisFolder + "/inside.txt", "x"));
    // The folder's own bytes as the argument, as a shell hands them over.
    const testsupport::Finished run =
        testsupport::runToEnd({QStringLiteral(VEMO_FIND_PATH), {"*", raw(QString()) + sjisFolder}}, 60000);
    EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
    EXPECT_TRUE(QString::fromUtf8(run.output).startsWith(QStringLiteral("inside.txt\t")));
}

} // namespace
