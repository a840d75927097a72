// Which entries of real archives (made by zip, tar with gzip and lha) hold a
// contained text, read through the built plugins without extracting them.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QTemporaryDir>

#include "ArchiveFixtures.h"
#include "EncodedText.h"
#include "archive/ArchiveKinds.h"
#include "search/ArchiveText.h"
#include "search/ContainedText.h"

using namespace testsupport;

namespace {

std::string encodedText(const QString &text, TextEncoding encoding)
{
    return encodedAs(text, encoding)->toStdString();
}

// The hits lie past the plugins' first chunks; the EUC-JP one reads only
// when EUC-JP is asked for, the Shift_JIS one holds 0x5C trail bytes. ASCII
// names: lha(1) stores others in the locale it runs in.
std::vector<ArchiveMember> textMembers()
{
    const QString filler = QStringLiteral("議事録の前置き 表示とソフトの確認\n").repeated(12'000);
    return {
        {"doc/", "", 1700000000, '5'},
        {"doc/minutes.txt", encodedText(filler + QStringLiteral("第３回の議事録です\n"), TextEncoding::Utf8)},
        {"sjis.txt", encodedText(filler + QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ 設定\n"), TextEncoding::Cp932)},
        {"euc.txt", encodedText(QStringLiteral("データベースの移行\n"), TextEncoding::EucJp)},
        {"other.txt", "nothing to see here\n"},
    };
}

struct TextKind {
    const char *label;
    ArchiverDll dll;
    std::function<std::string(const std::string &folder)> make;
};

const TextKind kTextKinds[] = {
    {"zip", ArchiverDlls::UnZip, [](const std::string &d) { return makeZipWithTool(d, "a.zip", textMembers()); }},
    {"tar.gz", ArchiverDlls::Tar, [](const std::string &d) { return makeTarWithTool(d, "a.tgz", textMembers(), "gzip"); }},
    {"lzh", ArchiverDlls::Unlha, [](const std::string &d) { return makeLzh(d, "a.lzh", 5, 2, textMembers()); }},
};

// The entries' names by their places, as one plain read gives them.
std::map<quint64, QString> namesByPlace(const ArchiveEntryReader &reader, const QByteArray &archive)
{
    std::map<quint64, QString> names;
    reader.read(archive, QString(), [&](const ArchiveEntryReader::Entry &entry, std::string_view) {
        names[entry.index] = entry.name;
        return ArchiveEntryReader::Answer::SkipEntry;
    });
    return names;
}

QStringList holding(ContainedText &text, const ArchiveEntryReader &reader, const QByteArray &archive,
                    const ArchiveText::Reading &reading = {})
{
    const std::map<quint64, QString> names = namesByPlace(reader, archive);
    QStringList found;
    for (const quint64 place : ArchiveText::entriesHolding(text, reader, archive, reading))
        found << names.at(place);
    found.sort();
    return found;
}

TEST(ArchiveText, EntriesHoldingTheTextInEachKind)
{
    QTemporaryDir folder;
    TextMatching folded;
    folded.foldWidth = true;
    folded.foldKana = true;
    TextMatching everyEncoding = folded;
    everyEncoding.encodings = TextEncodings::all();
    for (const TextKind &kind : kTextKinds) {
        SCOPED_TRACE(kind.label);
        const std::string path = kind.make(folder.path().toStdString());
        ASSERT_FALSE(path.empty());
        const QByteArray archive = QByteArray::fromStdString(path);
        const auto reader = ArchiveEntryReader::find(kind.dll);
        ASSERT_TRUE(reader.has_value());

        ContainedText minutes(QStringLiteral("第３回の議事録"));
        EXPECT_EQ(holding(minutes, *reader, archive), QStringList{QStringLiteral("doc/minutes.txt")});
        ContainedText database(QStringLiteral("データベース"));
        EXPECT_EQ(holding(database, *reader, archive), QStringList());
        ContainedText foldedDatabase(QStringLiteral("データベース"), folded);
        EXPECT_EQ(holding(foldedDatabase, *reader, archive), QStringList{QStringLiteral("sjis.txt")});
        ContainedText anyDatabase(QStringLiteral("でーたべーす"), everyEncoding);
        EXPECT_EQ(holding(anyDatabase, *reader, archive), (QStringList{"euc.txt", "sjis.txt"}));
        ContainedText absent(QStringLiteral("どこにもない"), everyEncoding);
        EXPECT_EQ(holding(absent, *reader, archive), QStringList());

        // Names the pattern refuses are not read; a hit past the entry bound
        // counts as none; a stop ends the reading.
        ArchiveText::Reading onlyEuc{.wanted = [](const QString &name) { return name == u"euc.txt"; }};
        EXPECT_EQ(holding(anyDatabase, *reader, archive, onlyEuc), QStringList{QStringLiteral("euc.txt")});
        ArchiveText::Reading cut;
        cut.limits.maxEntryBytes = 64 * 1024;
        EXPECT_EQ(holding(anyDatabase, *reader, archive, cut), QStringList{QStringLiteral("euc.txt")});
        ArchiveText::Reading stopped{.stop = [] { return true; }};
        EXPECT_EQ(holding(anyDatabase, *reader, archive, stopped), QStringList());
    }
}

} // namespace
