// Where the plugins are looked for, and that the built ones bind.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/ArchiverLibrary.h"
#include "archive/DllSearch.h"

TEST(PluginSearch, BuildTreePluginsAreFoundAndBind)
{
    // A null prefix means the plugin is only looked up, not bound; that is the case for
    // BZ2LIB.DLL.
    const struct {
        const char *dll;
        const char *prefix;
    } plugins[] = {{"UNLHA32.DLL", "Unlha"}, {"UNZIP32.DLL", "UnZip"}, {"CAB32.DLL", "Cab"},
                   {"UNARJ32.DLL", "Unarj"}, {"TAR32.DLL", "Tar"},     {"UNRAR32.DLL", "Unrar"},
                   {"BZ2LIB.DLL", nullptr}};
    for (const auto &plugin : plugins) {
        SCOPED_TRACE(plugin.dll);
        const QString dll = QString::fromLatin1(plugin.dll);
        if (!QFile::exists(builtPlugin(PluginFileName(dll))))
            continue; // not built in this tree
        QString folder;
        EXPECT_TRUE(FindOnSearchPath(dll, folder));
        EXPECT_EQ(folder, builtPluginFolder());
        if (plugin.prefix) {
            EXPECT_TRUE(ArchiverLibrary::find({plugin.dll, plugin.prefix}).has_value());
        }
    }
    // Compared with the build tree instead of expected true, because unlha32.so may not have been
    // built. The mixed case also checks that the name is folded.
    EXPECT_EQ(DllExists(QStringLiteral("Unlha32.dll")), QFile::exists(builtPlugin(QStringLiteral("unlha32.so"))));
    EXPECT_FALSE(DllExists(QStringLiteral("NOSUCH32.DLL")));
    // A name with a folder part must be refused, even if a plugin lies where it points.
    EXPECT_FALSE(DllExists(QStringLiteral("../archivers/unlha32.so")));
}

TEST(PluginSearch, DllNamesStandForSharedObjects)
{
    struct Case {
        const char *in, *out;
    };
    // The name is lowered and .DLL becomes .so; a name already ending in .so, or with no ending,
    // comes back unchanged.
    const Case cases[] = {{"UNLHA32.DLL", "unlha32.so"}, {"Unlha32.dll", "unlha32.so"},
                          {"BZ2LIB.DLL", "bz2lib.so"},   {"unlha32.so", "unlha32.so"},
                          {"plain", "plain"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PluginFileName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
}

// Entries of LD_LIBRARY_PATH are searched; an empty one is not the current folder.
TEST(PluginSearch, LibraryPathFoldersAreSearched)
{
    QTemporaryDir plugins;
    ASSERT_TRUE(QFile::copy(scriptedPlugin(), plugins.filePath(QStringLiteral("unlha32.so"))));
    // The first entry does not exist, so the search has to go on to the second.
    const ChildResult found = runInProgramCopy(QStringLiteral("InCopyLibraryPath.Found"), {},
                                               QStringLiteral("/nonexistent:") + plugins.path());
    EXPECT_TRUE(childPassed(found));
    // "::" consists of empty entries only. The folder in the last argument does hold an
    // unlha32.so, so a hit here would mean an empty entry was taken for a folder.
    const ChildResult empty = runInProgramCopy(QStringLiteral("InCopyLibraryPath.NotFound"), {},
                                               QStringLiteral("::"), plugins.path());
    EXPECT_TRUE(childPassed(empty));
}

TEST(InCopyLibraryPath, Found)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    QString folder;
    EXPECT_TRUE(FindOnSearchPath(QStringLiteral("UNLHA32.DLL"), folder));
    // section(':', 1) drops the first entry: "/nonexistent:/tmp/x" gives "/tmp/x". The slash is
    // added because the search reports its folder with one at the end.
    EXPECT_EQ(folder, qEnvironmentVariable("LD_LIBRARY_PATH").section(u':', 1) + u'/');
}

TEST(InCopyLibraryPath, NotFound)
{
    SKIP_UNLESS_IN_PROGRAM_COPY();
    EXPECT_FALSE(DllExists(QStringLiteral("Unlha32.dll")));
}
