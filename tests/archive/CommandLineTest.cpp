#include <gtest/gtest.h>

#include "Archiver.h"
#include "PathCodec.h"

using Archiver::Procedure;

TEST(CommandLine, EachProcedureBuildsItsLine)
{
    struct Case {
        Procedure procedure;
        const char *archive, *folder, *entry, *line;
    };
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
    const QByteArray rawArchive = "/tmp/vemo cmd/\x83\x65\x83\x58\x83\x67.lzh";
    const QString archive = platform::decodePath(rawArchive);
    ASSERT_EQ(archive, QStringLiteral("/tmp/vemo cmd/テスト.lzh"));
    EXPECT_EQ(Archiver::EncodeCommandLine(Procedure::Lzh, archive, QStringLiteral("/w"),
                                          QStringLiteral("名前 1.txt")),
              "x -a1 -c0 -jc1 \"" + rawArchive + "\" /w/ \"" + QStringLiteral("名前 1.txt").toUtf8()
                  + "\" ");
}
