/*
 * Checks the extraction command line from both ends. Fixed cases pin its exact text: "x", the
 * procedure's options, then archive, folder and entry, each followed by a space. BuildCommandLine
 * gives that line as text and EncodeCommandLine as the bytes for the plugin, where a path must
 * have its on-disk bytes again. The last test feeds random parts through EncodeCommandLine and the
 * plugins' parser and expects them back unchanged, so writer and parser have to agree on quoting.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <QStringList>

#include <sys/stat.h>

#include "archive/Archiver.h"
#include "archive/ArchiveKinds.h"
#include "CommandLine.h"
#include "platform/PathCodec.h"
#include "TreeMaker.h"

using Archiver::Procedure;

TEST(CommandLine, EachProcedureBuildsItsLine)
{
    struct Case {
        Procedure procedure;
        const char *archive, *folder, *entry, *line;
    };
    // Spaces count, as the lines are compared whole: Cab and Arj have two after "x", Tar has one.
    const Case cases[] = {
        {Procedure::Lzh, "/My Files/a.lzh", "/Prog/Temp", "doc/b.txt",
         "x -a1 -c0 -jc1 \"/My Files/a.lzh\" /Prog/Temp/ doc/b.txt "},
        {Procedure::Zip, "/d/a.zip", "/t/", "a.txt", "x -s -V -i -C /d/a.zip /t/ a.txt "},
        {Procedure::Cab, "/d/a.cab", "/t/", "a.txt", "x  /d/a.cab /t/ a.txt "},
        {Procedure::Arj, "/d/a.arj", "/t/", "a.txt", "x  /d/a.arj /t/ a.txt "},
        {Procedure::Tar, "/d/a.tgz", "/t/", "a.txt", "x /d/a.tgz /t/ a.txt "},
        {Procedure::Rar, "/d/a.rar", "/t/", "a.txt", "x -u /d/a.rar /t/ a.txt "},
        // Quoting: a space or a comma anywhere, the folder's "/" added first.
        {Procedure::Zip, "/d/a,b.zip", "/my temp", "a b.txt",
         "x -s -V -i -C \"/d/a,b.zip\" \"/my temp/\" \"a b.txt\" "},
        {Procedure::Lzh, "/d/a.lzh", "/t/", "*.*", "x -a1 -c0 -jc1 /d/a.lzh /t/ *.* "},
        {Procedure::Tar, "/d/a.tar", "/t/", "x,y", "x /d/a.tar /t/ \"x,y\" "},
        {Procedure::Rar, "/d/a.rar", "/t/", "日本語/名前.txt", "x -u /d/a.rar /t/ 日本語/名前.txt "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Archiver::BuildCommandLine(c.procedure, QString::fromUtf8(c.archive),
                                             QString::fromUtf8(c.folder), QString::fromUtf8(c.entry)),
                  QString::fromUtf8(c.line));
    }
}

// A path whose name on disk is Shift_JIS must reach the plugin in those bytes.
TEST(CommandLine, PathsKeepTheirBytesOnDisk)
{
    testsupport::RawTempDir dir;
    const QByteArray rawArchive =
        testsupport::makeRawPathBelow(dir.raw(), "vemo cmd/\x83\x65\x83\x58\x83\x67.lzh", true);
    const QString archive = platform::decodePath(rawArchive);
    // Shows first that the Shift_JIS bytes were decoded to readable text; only then does finding
    // the raw bytes in the line prove that they were restored.
    ASSERT_EQ(archive, QString::fromUtf8(dir.raw()) + QStringLiteral("/vemo cmd/テスト.lzh"));
    // Two encodings meet in one line: the archive path goes back to its Shift_JIS bytes, while the
    // entry name is written as UTF-8.
    EXPECT_EQ(Archiver::EncodeCommandLine(Procedure::Lzh, archive, QStringLiteral("/w"),
                                          QStringLiteral("名前 1.txt")),
              "x -a1 -c0 -jc1 \"" + rawArchive + "\" /w/ \"" + QStringLiteral("名前 1.txt").toUtf8()
                  + "\" ");
}

// A quote in any part is doubled inside quotes; lines without one stay as they were.
TEST(CommandLine, QuotesInPartsAreDoubled)
{
    // The archive name is built to look like three parts if its quotes were left single. The
    // folder shows the order of steps: /t" first gets its slash, giving /t"/, and is then quoted
    // and doubled to "/t""/".
    EXPECT_EQ(Archiver::BuildCommandLine(Procedure::Zip, QStringLiteral("/d/a\" /x/ \"b.zip"),
                                         QStringLiteral("/t\""), QStringLiteral("say \"hi\"")),
              QStringLiteral("x -s -V -i -C \"/d/a\"\" /x/ \"\"b.zip\" \"/t\"\"/\" \"say \"\"hi\"\"\" "));
    EXPECT_EQ(Archiver::EncodeCommandLine(Procedure::Tar, QStringLiteral("/d/\"q\".tar"), QStringLiteral("/t"),
                                          QStringLiteral("a\"")),
              "x \"/d/\"\"q\"\".tar\" /t/ \"a\"\"\" ");
}

namespace {

// The parser takes the options as separate words, so "-a1 -c0 -jc1" becomes three. A row without
// options gives an empty list.
std::vector<std::string> optionsOf(Procedure procedure)
{
    std::vector<std::string> options;
    if (const char *text = ArchiveKind::rowForProcedure(procedure).extractionOptions)
        for (const QString &option : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
            options.push_back(option.toStdString());
    return options;
}

// Bytes weighted towards those the line gives a meaning to.
QByteArray randomPart(std::mt19937 &random)
{
    // The quote and the space stand twice to be drawn twice as often. Three draws in four come
    // from this list, the rest from all byte values but 0, which would end a path early.
    static const char meaningful[] = {'"', '"', ' ', ' ', ',', '/', '\\', '-', '\t', '\n', 'a', '\x83', '\xff'};
    QByteArray part;
    const int length = std::uniform_int_distribution(1, 10)(random);
    for (int i = 0; i < length; ++i) {
        if (std::uniform_int_distribution(0, 3)(random) > 0)
            part += meaningful[std::uniform_int_distribution<size_t>(0, sizeof meaningful - 1)(random)];
        else
            part += char(std::uniform_int_distribution(1, 255)(random));
    }
    return part;
}

// One that names nothing above where it is made.
QByteArray partBelow(std::mt19937 &random)
{
    // Draws again when a whole path component is "..": "a/../b" is refused, "a..b" is kept.
    // Without this, a path made on disk could land outside its round's folder.
    for (;;) {
        const QByteArray part = randomPart(random);
        if (!part.split('/').contains(".."))
            return part;
    }
}

} // namespace

// Whatever bytes a path or name holds, the plugins' parser gives back exactly
// the parts the program put into the line.
TEST(CommandLine, EveryPartComesBackWholeFromThePluginsParser)
{
    // The fixed seed repeats the same parts on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(8);
    testsupport::RawTempDir dir;
    for (int round = 0; round < 1500; ++round) {
        // A folder for each round, with "a" and "f" apart in it, keeps a name that is a file in
        // one place from being needed as a folder in another.
        const QByteArray base = dir.raw() + '/' + QByteArray::number(round);
        ::mkdir(base.constData(), 0700);
        const QByteArray rawArchive = testsupport::makeRawPathBelow(base + "/a", partBelow(random), true);
        const QByteArray rawFolder = testsupport::makeRawPathBelow(base + "/f", partBelow(random), false);
        // Bytes that are not valid UTF-8 become replacement characters here, so the name is later
        // compared with this string's UTF-8, not with the bytes drawn. It may hold ".." because
        // nothing is created from it.
        const QString name = QString::fromUtf8(randomPart(random));
        for (Procedure procedure : {Procedure::Lzh, Procedure::Zip, Procedure::Cab, Procedure::Arj,
                                    Procedure::Tar, Procedure::Rar}) {
            const QByteArray line = Archiver::EncodeCommandLine(procedure, platform::decodePath(rawArchive),
                                                                platform::decodePath(rawFolder), name);
            SCOPED_TRACE(line.toStdString());
            const auto parsed = archivers::parseExtractCommand(line.toStdString(), optionsOf(procedure));
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->archive, rawArchive.toStdString());
            // The line adds a slash only where the folder lacks one, and a random part may already
            // end in "/".
            EXPECT_EQ(parsed->folder, (rawFolder.endsWith('/') ? rawFolder : rawFolder + '/').toStdString());
            // Stops at the first wrong name; otherwise one quoting mistake could be reported for
            // up to 1500 * 6 = 9000 lines.
            ASSERT_EQ(parsed->pattern, name.toUtf8().toStdString());
        }
    }
}
