// The listing and the extraction calls against a plugin whose answers the
// test chooses: exact times and sizes, busy, refused opens, empty archives.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/Archiver.h"
#include "archive/ArchiveKinds.h"
#include "archive/ArchiverMessages.h"
#include "archive/DllSearch.h"
#include "platform/DynamicLibrary.h"
#include "platform/PluginFolders.h"

namespace {

// The scripted plugin loaded under the file the DLL name stands for, so that
// the test reaches the same instance the program uses.
class ScriptedControl {
public:
    // The library stays open as long as this object lives. Tests have to assert loaded() before
    // using any other method, since call() reaches into m_library without checking it.
    explicit ScriptedControl(const char *dllName)
        : m_library(platform::DynamicLibrary::open(LocatePlugin(QString::fromLatin1(dllName)).value_or(QString())))
    {
    }
    bool loaded() const { return m_library.has_value(); }
    // The value stays in the plugin and not in this object, so it lasts beyond the test that set
    // it. Tests put it back to 0 when they are done.
    void setBusy(int value) const { call<void (*)(int)>("ScriptedSetBusy")(value); }
    void setCommandResult(int value) const { call<void (*)(int)>("ScriptedSetCommandResult")(value); }
    // The counters keep running across the tests in one process, so a test takes the value
    // beforehand and compares the difference.
    int openCount() const { return call<int (*)()>("ScriptedOpenCount")(); }
    int closeCount() const { return call<int (*)()>("ScriptedCloseCount")(); }
    quintptr lastHwnd() const { return call<uintptr_t (*)()>("ScriptedLastHwnd")(); }
    // The plugin returns a pointer to its own text; building the QByteArray copies it, so a later
    // command does not change the result.
    QByteArray lastCommand() const { return call<const char *(*)()>("ScriptedLastCommand")(); }

private:
    template <typename Fn>
    Fn call(const char *name) const
    {
        // The cast is unchecked, so the type given at the call must match the exported function
        // exactly, and the export has to exist.
        return reinterpret_cast<Fn>(m_library->symbol(name));
    }
    std::optional<platform::DynamicLibrary> m_library;
};

QByteArray script(const char *mode, const QList<QByteArray> &entries)
{
    // The first line carries the marker and the mode. Each further line is one entry with tabs
    // between name, size, created, written, accessed and attribute. With no entries, just the
    // first line remains, which stands for an empty archive.
    QByteArray text = QByteArray("VEMO-SCRIPTED ") + mode + '\n';
    for (const QByteArray &entry : entries)
        text += entry + '\n';
    return text;
}

struct ScriptedFolder {
    QTemporaryDir dir;
    QString add(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a path. After a failed write the path is still returned.
        EXPECT_TRUE(writeText(path, content));
        return path;
    }
};

const QList<std::pair<QString, QString>> scriptedUnderEveryName()
{
    // Spelt in assorted cases: the look-up ignores case.
    const QString plugin = scriptedPlugin();
    // The same plugin goes in under six names, and each copy keeps its own state, so one can be
    // busy while another answers. BZ2LIB is left out on purpose, as a test below needs a name that
    // is not found.
    return {{"UNLHA32.so", plugin}, {"UnZip32.SO", plugin}, {"tar32.so", plugin},
            {"unarj32.so", plugin}, {"Cab32.so", plugin},   {"unrar32.so", plugin}};
}

} // namespace

TEST(ScriptedPlugins, BehaveInAProgramCopy)
{
    // The tests below run in a child process, where the program folder holds the scripted plugins.
    // The parent just checks that the child passed.
    const ChildResult child = runInProgramCopy(QStringLiteral("InCopyScripted.*"), scriptedUnderEveryName());
    EXPECT_TRUE(childPassed(child));
}

TEST(InCopyScripted, PluginsFoundInTheProgramFolderWhateverTheirCase)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    EXPECT_TRUE(DllExists(QStringLiteral("Unlha32.dll")));
    EXPECT_TRUE(DllExists(QStringLiteral("unzip32.DLL")));
    // The variable starts with a leftover value, so the checks can prove that the look-up replaces
    // it both ways: with the program folder when found, and with an empty string when not.
    QString folder = QStringLiteral("stale");
    EXPECT_TRUE(FindOnSearchPath(QStringLiteral("CAB32.DLL"), folder));
    EXPECT_EQ(folder, platform::programFolder());
    EXPECT_FALSE(FindOnSearchPath(QStringLiteral("BZ2LIB.DLL"), folder));
    EXPECT_EQ(folder, QString());
}

TEST(InCopyScripted, TimesAndSizesComeOutWhole)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    ScriptedFolder folder;
    // The values sit just outside what 32 bits can hold: 2147483648 is one second past the largest
    // signed time and -2147483649 one before the smallest. They must arrive through the 64-bit
    // calls uncut.
    folder.add(QStringLiteral("t.lzh"),
               script("EX", {"epoch\t0\t0\t-1\t2147483647\t0x20",
                             "big/3g.bin\t3221225472\t4102444800\t2147483648\t-2147483649\t0x21",
                             "huge.bin\t5368709120\t951181507\t951181507\t951181507\t0x10"}));
    const ListingRecorder events = searchFolder(folder.dir.path(), ArchiveKind::Lzh);
    ASSERT_EQ(events.found.size(), 3u);
    struct Expected {
        const char *name, *size, *created, *written, *accessed;
        qint32 attribute;
    };
    // The texts are fixed because no zone offset is added: 0 gives 1970/01/01 00:00:00 wherever
    // the test runs.
    const Expected expected[] = {
        {"epoch", "0", "1970/01/01 00:00:00", "1969/12/31 23:59:59", "2038/01/19 03:14:07", 0x20},
        {"big/3g.bin", "3221225472", "2100/01/01 00:00:00", "2038/01/19 03:14:08",
         "1901/12/13 20:45:51", 0x21},
        {"huge.bin", "5368709120", "2000/02/22 01:05:07", "2000/02/22 01:05:07",
         "2000/02/22 01:05:07", 0x10},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const ListedEntry &entry = events.found[i];
        EXPECT_EQ(entry.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(entry.dir, folder.dir.filePath(QStringLiteral("t.lzh")));
        EXPECT_EQ(entry.size, QString::fromLatin1(expected[i].size));
        EXPECT_EQ(entry.created, QString::fromLatin1(expected[i].created));
        EXPECT_EQ(entry.written, QString::fromLatin1(expected[i].written));
        EXPECT_EQ(entry.accessed, QString::fromLatin1(expected[i].accessed));
        // The attribute is passed on as the plugin gave it, without bits being added or dropped.
        EXPECT_EQ(entry.attribute, expected[i].attribute);
        EXPECT_EQ(entry.inArchive, QStringLiteral("LZH"));
    }
}

// A plugin without working 64-bit calls still lists, with its 32-bit values.
TEST(InCopyScripted, ThirtyTwoBitCallsServeWhenTheWideOnesDecline)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    ScriptedFolder folder;
    folder.add(QStringLiteral("n.zip"), script("NOEX", {"huge.bin\t5368709120\t4102444800\t-1\t0\t0x20"}));
    const ListingRecorder events = searchFolder(folder.dir.path(), ArchiveKind::Zip);
    ASSERT_EQ(events.found.size(), 1u);
    // 5368709120 less 4294967296 leaves 1073741824, the lower 32 bits of the size.
    EXPECT_EQ(events.found[0].size, QStringLiteral("1073741824"));
    // As a signed 32-bit number 4102444800 becomes -192522496, which falls in 1963. The time -1
    // fits and comes through unchanged.
    EXPECT_EQ(events.found[0].created, QStringLiteral("1963/11/25 17:31:44"));
    EXPECT_EQ(events.found[0].written, QStringLiteral("1969/12/31 23:59:59"));
}

TEST(InCopyScripted, OpenFailureAndEmptyArchiveAreSilent)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    const ScriptedControl tar("TAR32.DLL");
    ASSERT_TRUE(tar.loaded());
    ScriptedFolder folder;
    // This text lacks the marker line, so the plugin does not open it as an archive.
    const QString broken = folder.add(QStringLiteral("broken.tar"), "not an archive\n");
    const QString empty = folder.add(QStringLiteral("empty.tar"), script("EX", {}));
    const int opensBefore = tar.openCount(), closesBefore = tar.closeCount();

    const ListingRecorder events = searchFolder(folder.dir.path(), ArchiveKind::Tar);
    EXPECT_TRUE(events.found.empty());
    EXPECT_TRUE(events.messages.empty());
    // Both files are still handed on with their extension, so a refused or empty archive does not
    // vanish from the search.
    EXPECT_TRUE(events.log.contains(QStringLiteral("P %1 TAR").arg(broken)));
    EXPECT_TRUE(events.log.contains(QStringLiteral("P %1 TAR").arg(empty)));
    // Only the empty one opens, and it is closed again.
    EXPECT_EQ(tar.openCount() - opensBefore, 1);
    // Every successful open needs its close, even when the archive had no entries to list.
    EXPECT_EQ(tar.closeCount() - closesBefore, 1);
    // The window handle given to the search must reach the plugin unchanged.
    EXPECT_EQ(tar.lastHwnd(), testWindowHandle);
}

TEST(InCopyScripted, BusyPluginGivesTheBusyMessage)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    const ScriptedControl lha("UNLHA32.DLL");
    const ScriptedControl cab("CAB32.DLL");
    ASSERT_TRUE(lha.loaded() && cab.loaded());
    ScriptedFolder folder;
    const QString archive = folder.add(QStringLiteral("x.lzh"), script("EX", {"a.txt\t1\t0\t0\t0\t0x20"}));
    folder.add(QStringLiteral("y.cab"), script("EX", {"b.txt\t1\t0\t0\t0\t0x20"}));
    lha.setBusy(1);
    // The count is taken after the plugin turns busy, so the check below proves that no open
    // succeeded while it was.
    const int opensBefore = lha.openCount();

    const ListingRecorder events = searchFolder(folder.dir.path(), 2 | 8);
    const std::vector<ShownMessage> busy{
        {QStringLiteral("UNLHA32.DLLは他の作業を実行中です。\r\nしばらくたってからやり直してみてください。"),
         QStringLiteral("エラー")}};
    // One busy archive gives one message, and the CAB plugin, which is free, adds none.
    EXPECT_EQ(events.messages, busy);
    EXPECT_EQ(lha.openCount(), opensBefore);
    ASSERT_EQ(events.found.size(), 1u); // the CAB's entry: the search goes on
    EXPECT_EQ(events.found[0].name, QStringLiteral("b.txt"));

    ExtractionMessages messages;
    std::vector<ShownMessage> &shown = messages.shown;
    EXPECT_FALSE(Archiver::ExtractEntries(testWindowHandle, archive, QStringLiteral("a.txt"),
                                          folder.dir.filePath(QStringLiteral("work")), messages.box()));
    EXPECT_EQ(shown, busy);
    lha.setBusy(0);
    // 7 in place of 1 shows that another nonzero answer counts as busy too.
    cab.setBusy(7);
    shown.clear();
    // ExtractCab is tied to its plugin, whatever the file's extension: the .lzh path still gives
    // the message for CAB32.DLL.
    EXPECT_FALSE(Archiver::ExtractCab(testWindowHandle, archive, folder.dir.path(), QStringLiteral("a"), messages.box()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, ArchiverMessages::Busy(QStringLiteral("CAB32.DLL")));
    // A busy state left behind would make later tests that use this plugin get the message in
    // place of a listing.
    cab.setBusy(0);
}

TEST(InCopyScripted, ExtractionHandsTheLineAndReportsTheResult)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    const ScriptedControl zip("UNZIP32.DLL");
    ASSERT_TRUE(zip.loaded());
    // These paths need not exist, because the scripted plugin records the command line and returns
    // the chosen result.
    const QString archive = QStringLiteral("/data/my files/a.zip");
    const QString work = QStringLiteral("/work/Temp");
    const QString entry = QStringLiteral("doc/read me.txt");
    EXPECT_TRUE(Archiver::ExtractEntries(testWindowHandle, archive, entry, work, {}));
    // Only the parts with a space are quoted. The work folder gains its closing slash, and the
    // line ends in a space.
    EXPECT_EQ(zip.lastCommand(), QByteArray("x -s -V -i -C \"/data/my files/a.zip\" /work/Temp/ \"doc/read me.txt\" "));
    zip.setCommandResult(1);
    // ExtractZip takes the work folder before the entry, while ExtractEntries takes the entry
    // first. Both are strings, so swapping them would still compile. A nonzero result from the
    // plugin turns into false here.
    EXPECT_FALSE(Archiver::ExtractZip(testWindowHandle, archive, work, entry, {}));
    zip.setCommandResult(0);
}

TEST(InCopyScripted, ExtensionPicksThePluginAndTheKindBit)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    ScriptedFolder folder;
    // All three files have the same content, so the extension alone can decide which plugin is
    // used and which tag is shown.
    const QByteArray one = script("EX", {"doc/readme.txt\t5\t0\t0\t0\t0x20"});
    const QString lha = folder.add(QStringLiteral("DATA.LHA"), one);
    const QString tgz = folder.add(QStringLiteral("a.tar.gz"), one);
    const QString zip = folder.add(QStringLiteral("c.zip"), one);

    const ListingRecorder lzhOnly = searchFolder(folder.dir.path(), ArchiveKind::Lzh);
    ASSERT_EQ(lzhOnly.found.size(), 1u);
    // Without the Plain bit, files on disk leave no F line, so the one line that remains is the
    // entry inside the .LHA.
    EXPECT_EQ(lzhOnly.log.filter(QStringLiteral("F ")),
              QStringList{QStringLiteral("F doc/readme.txt %1 5 LHA").arg(lha)});
    // The ZIP was not asked for, so it is handed on as an ordinary file with its tag and is not
    // listed.
    EXPECT_TRUE(lzhOnly.log.contains(QStringLiteral("P %1 ZIP").arg(zip)));
    EXPECT_TRUE(lzhOnly.messages.empty());

    const ListingRecorder tarOnly = searchFolder(folder.dir.path(), ArchiveKind::Tar);
    // The same folder searched with the tar bit gives the entry of a.tar.gz instead, tagged with
    // the last extension alone.
    EXPECT_EQ(tarOnly.log.filter(QStringLiteral("F ")),
              QStringList{QStringLiteral("F doc/readme.txt %1 5 GZ").arg(tgz)});
}
