/*
 * Pins the archive table that is looked up by extension, by kind bit or by procedure. The three
 * look-ups are held against one hand-written list, so a row given another plugin, prefix or
 * procedure shows up here. Walking the table itself then shows that its bits and extensions do not
 * overlap and that the bits together fill the AllArchives mask. The last test ties each row's
 * options to the command line Archiver builds.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "archive/ArchiveKinds.h"
#include "archive/Archiver.h"

// Kinds masks reach the walker from the window and from vemo-find's options.
TEST(ArchiveKinds, BitsAreTheWalkersKindsMask)
{
    using namespace ArchiveKind;
    const qint32 bits[] = {Plain, Lzh, Zip, Cab, Arj, Tar, Rar};
    const qint32 expected[] = {1, 2, 4, 8, 16, 32, 64};
    for (size_t i = 0; i < std::size(bits); ++i)
        EXPECT_EQ(bits[i], expected[i]) << i;
    // 2 + 4 + 8 + 16 + 32 + 64 = 126 = 0x7E, so the mask leaves out Plain's 1.
    EXPECT_EQ(AllArchives, 0x7E);
}

TEST(ArchiveKinds, ExtensionPicksKindPluginAndExtraction)
{
    using Archiver::Procedure;
    struct Case {
        ExtensionList extensions;
        qint32 kind;
        const char *dll, *prefix;
        Procedure procedure;
    };
    const Case cases[] = {
        {{"LZH", "LHA"}, ArchiveKind::Lzh, "UNLHA32.DLL", "Unlha", Procedure::Lzh},
        {{"ZIP"}, ArchiveKind::Zip, "UNZIP32.DLL", "UnZip", Procedure::Zip},
        {{"CAB"}, ArchiveKind::Cab, "CAB32.DLL", "Cab", Procedure::Cab},
        {{"ARJ"}, ArchiveKind::Arj, "UNARJ32.DLL", "Unarj", Procedure::Arj},
        {{"TAR", "TGZ", "TAZ", "TBZ", "TBZ2", "TXZ", "BZ2", "GZ", "XZ", "Z"},
         ArchiveKind::Tar, "TAR32.DLL", "Tar", Procedure::Tar},
        {{"RAR"}, ArchiveKind::Rar, "UNRAR32.DLL", "Unrar", Procedure::Rar},
    };
    for (const Case &c : cases) {
        for (const char *extension : c.extensions) {
            // Places a case does not fill are null and come last, so the first null ends its list.
            if (!extension)
                break;
            SCOPED_TRACE(extension);
            const ArchiveKind::Row *row = ArchiveKind::rowForExtension(QString::fromLatin1(extension));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->kind, c.kind);
            EXPECT_STREQ(row->dll.fileName, c.dll);
            EXPECT_STREQ(row->dll.prefix, c.prefix);
            EXPECT_EQ(row->procedure, c.procedure);
            // Addresses are compared, not contents: all three look-ups must land on the very same
            // row.
            EXPECT_EQ(ArchiveKind::rowForKind(c.kind), row);
            EXPECT_EQ(&ArchiveKind::rowForProcedure(c.procedure), row);
        }
    }
    // Extensions come upper-cased; anything else is no archive.
    for (const char *other : {"", "zip", "TAR.GZ", ".ZIP", "7Z", "EXE", "LZ", "TAR.XZ", "TBZ3", "TXZ2"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(ArchiveKind::rowForExtension(QString::fromLatin1(other)), nullptr);
    }
    // Only a single archive bit finds a row: Lzh | Zip is 6 and would name two, and 128 lies above
    // the highest bit, Rar's 64.
    for (qint32 kind : {0, ArchiveKind::Plain, ArchiveKind::Lzh | ArchiveKind::Zip, ArchiveKind::AllArchives, 128})
        EXPECT_EQ(ArchiveKind::rowForKind(kind), nullptr) << kind;
}

// Each kind has its own bit and its own extensions, so the first row holding
// an extension is its only row whatever the order of look-up.
TEST(ArchiveKinds, RowsShareNoBitAndNoExtension)
{
    qint32 seen = 0;
    std::set<std::string> extensions;
    for (const ArchiveKind::Row &row : ArchiveKind::rows) {
        SCOPED_TRACE(row.dll.fileName);
        // Taking away the lowest set bit must leave nothing: 8 & 7 is 0, while a two-bit kind such
        // as 6 would leave 6 & 5 = 4.
        EXPECT_EQ(row.kind & (row.kind - 1), 0) << "one bit";
        EXPECT_EQ(seen & row.kind, 0);
        seen |= row.kind;
        for (const char *extension : row.extensions) {
            if (extension) {
                EXPECT_TRUE(extensions.insert(extension).second) << extension;
            }
        }
    }
    EXPECT_EQ(seen, ArchiveKind::AllArchives);
}

// The options of each row are those of its procedure's command line.
TEST(ArchiveKinds, ExtractionOptionsAreThoseOfTheCommandLine)
{
    for (const ArchiveKind::Row &row : ArchiveKind::rows) {
        SCOPED_TRACE(row.dll.fileName);
        // Null options add nothing, not even a space; any others bring their own separating space.
        const QString options = row.extractionOptions ? QString::fromLatin1(row.extractionOptions) + u' ' : QString();
        EXPECT_EQ(Archiver::BuildCommandLine(row.procedure, QStringLiteral("/a"), QStringLiteral("/t/"),
                                             QStringLiteral("e")),
                  QStringLiteral("x ") + options + QStringLiteral("/a /t/ e "));
    }
}
