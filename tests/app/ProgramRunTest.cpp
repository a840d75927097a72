/*
 * Runs the program end to end in two ways: as a separate probe process whose output and exit code
 * are compared, and inside the test process through MainModule::Main. A probe gets its library
 * path and cache folder through its environment, so a test decides which plugins and which
 * leftover work folders the run can meet. The tests inside the process share its environment and
 * its top-level windows, so they set XDG_CACHE_HOME before the code under test reads it and put it
 * back at the end.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestSupport.h"
#include "ArchiveFixtures.h"
#include "ChildProgram.h"
#include "app/MainModule.h"
#include "app/StartOptions.h"

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString output;
};

// The probe, copied away from the build tree so that only LD_LIBRARY_PATH
// can put an archiver plugin in reach, started in a process of its own.
class Probe {
public:
    // The process is already running when the constructor returns. Checks here and in finish() are
    // EXPECT, not ASSERT: the fatal form returns without a value, which neither a constructor nor
    // a function with a result can compile.
    Probe(const QStringList &arguments, const QString &libraryPath, const QString &cache,
          const QList<QByteArray> &environmentAdded = {})
    {
        const QString probe = m_home.path() + QStringLiteral("/vemo-window-probe");
        EXPECT_TRUE(QFile::copy(QStringLiteral(VEMO_WINDOW_PROBE), probe));
        QList<QByteArray> environment{"QT_QPA_PLATFORM=offscreen", testsupport::variable("LD_LIBRARY_PATH", libraryPath),
                                      testsupport::variable("XDG_CACHE_HOME", cache)};
        environment += environmentAdded;
        m_program = std::make_unique<testsupport::ChildProgram>(testsupport::Launch{
            probe, testsupport::encodedArguments(arguments), environment, {}, testsupport::ErrorOutput::Forwarded});
    }
    // The run to its end, given timeoutMs.
    ProbeRun finish(int timeoutMs = 120000)
    {
        // A timeout is recorded as a failure, yet the code goes on and still returns the exit code
        // and the output, so the caller's own comparisons add to the picture.
        EXPECT_TRUE(m_program->waitForExit(timeoutMs)) << "the probe did not end on its own";
        return {m_program->exitCode(), QString::fromUtf8(m_program->output())};
    }
    // For tests that must act while the probe still runs, such as waiting for a line or sending a
    // signal; finish() would block until the end.
    testsupport::ChildProgram &program() { return *m_program; }

private:
    // Declared before m_program, so it is destroyed after it: the folder holding the running
    // executable outlives the object that controls the process.
    QTemporaryDir m_home;
    std::unique_ptr<testsupport::ChildProgram> m_program;
};

// The temporary Probe lives until the return expression is done, so the result is complete before
// the copied executable is removed.
ProbeRun runProbe(const QStringList &arguments, const QString &libraryPath, const QString &cache)
{
    return Probe(arguments, libraryPath, cache).finish();
}

// Processes whose command line names something under folder.
int processesUsing(const QString &folder)
{
    // Counts by searching the raw command line bytes for the folder in its file system encoding.
    // Entries such as "self" turn into 0 and are skipped, or the calling process could count
    // twice. A process that ends between listing and opening fails to open and is not counted.
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(QFile::encodeName(folder)))
            ++count;
    }
    return count;
}

TEST(ProgramRun, LzhBoxFollowsThePluginsPresence)
{
    QTemporaryDir plugins;
    QTemporaryDir cache;
    // The same question is asked twice, with nothing changed in between but one file appearing in
    // the plugin folder. That file is plain text, so enabled=1 can't depend on loading it.
    EXPECT_EQ(runProbe({QStringLiteral("lzh")}, plugins.path(), cache.path()).output,
              QStringLiteral("ChkLZH enabled=0 checked=0\n"));
    apptest::writeFile(plugins.path(), QStringLiteral("unlha32.so"), "not loaded, only found");
    EXPECT_EQ(runProbe({QStringLiteral("lzh")}, plugins.path(), cache.path()).output,
              QStringLiteral("ChkLZH enabled=1 checked=0\n"));
}

TEST(ProgramRun, ArchiveMessagesAreModalBoxesAndTheSearchGoesOn)
{
    QTemporaryDir plugins;
    QTemporaryDir cache;
    QTemporaryDir tree;
    apptest::writeFile(plugins.path(), QStringLiteral("unlha32.so"), "found, but it does not load");
    apptest::writeFile(tree.path(), QStringLiteral("one.lzh"), "not read");
    apptest::writeFile(tree.path(), QStringLiteral("two.lzh"), "not read");
    const ProbeRun run = runProbe({QStringLiteral("messages-during-search"), tree.path()}, plugins.path(), cache.path());
    const QString message = QStringLiteral("message エラー|UNLHA32.DLLがありません。/"
                                           "このアーカイブの内容を見るためにはUNLHA32.DLLが必要です。|buttons=1\n");
    // One box for each of the two .lzh files and then the count of both: neither message stopped
    // the search or dropped a result.
    EXPECT_EQ(run.output, message + message + QStringLiteral("2個見つかりました。\n"));
}

TEST(ProgramRun, ClosingDuringASearchEndsTheProgramAtOnce)
{
    QTemporaryDir tree;
    // The tree has to be big enough for the search to be still running when the close arrives;
    // with a handful of files it could be over first.
    apptest::writeFileGrid(tree.path(), 20, 200, QStringLiteral("日本%1/file%2.txt"), "日本語");
    QTemporaryDir cache;
    const ProbeRun run = runProbe({QStringLiteral("close-during-search"), tree.path()}, QString(), cache.path());
    EXPECT_EQ(run.exitCode, 0);
    // The comparison is exact, so a search result or a quit line, as the close-now runs print,
    // would fail it.
    EXPECT_EQ(run.output, QStringLiteral("closing\n"));
    EXPECT_EQ(apptest::workFoldersIn(cache.path()), QStringList());
}

// Two copies at once: closing one leaves what the other extracted; the
// folder a killed copy left goes when the next one starts.
TEST(ProgramRun, RunningCopiesKeepTheirOwnWorkFoldersAndLeftOnesGoAtStart)
{
    QTemporaryDir tree;
    const std::string zip = testsupport::makeZip(tree.path().toStdString(), "a.zip", {{"a.txt", "from a"}});
    ASSERT_FALSE(zip.empty());
    QTemporaryDir cache;
    const QString plugins = QStringLiteral(VEMO_PLUGIN_DIR);
    Probe first({QStringLiteral("preview-and-stay"), tree.path()}, plugins, cache.path());
    // This probe stays open after its first line, so the test waits for the line and not for the
    // exit.
    ASSERT_TRUE(first.program().waitForLines(1, 120000));
    const QString line = QString::fromUtf8(first.program().output()).section(u'\n', 0, 0).trimmed();
    ASSERT_TRUE(line.startsWith(QStringLiteral("ready "))) << line.toStdString();
    // "ready " is 6 characters long, so "ready /c/work-1/a.txt" leaves "/c/work-1/a.txt"; chopping
    // the 5 characters of "a.txt" below then gives the folder "/c/work-1/".
    const QString extracted = line.mid(6);
    ASSERT_TRUE(extracted.endsWith(QStringLiteral("/a.txt"))) << extracted.toStdString();
    const QString firstFolder = extracted.chopped(5);

    // Starts and closes while the first copy is still running on the same cache folder, so both
    // its start and its end have the chance to remove the wrong folder.
    const ProbeRun second = runProbe({QStringLiteral("close-now")}, plugins, cache.path());
    EXPECT_EQ(second.output, QStringLiteral("closing\nquit\n"));
    QFile kept(extracted);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "from a");

    // SIGKILL can't be caught, so the first copy gets no chance to tidy up. The file is checked
    // again after its death to show that the next start, and not the kill, is what removes the
    // folder.
    first.program().sendSignal(SIGKILL);
    ASSERT_TRUE(first.program().waitForExit(30000));
    EXPECT_TRUE(QFile::exists(extracted));
    EXPECT_EQ(runProbe({QStringLiteral("close-now")}, plugins, cache.path()).exitCode, 0);
    EXPECT_FALSE(QDir(firstFolder).exists());
    EXPECT_EQ(apptest::workFoldersIn(cache.path()), QStringList());
}

// The plugin's child would spin for two minutes: the program still ends on
// SIGTERM, and takes the child and its staging folder with it.
TEST(ProgramRun, ATerminationSignalDuringAnExtractionEndsTheProgramAndItsChild)
{
    QTemporaryDir tree;
    if (testsupport::makeSpinningArj(tree.path().toStdString()).empty())
        GTEST_SKIP() << "arj(1) is not installed";
    QTemporaryDir cache;
    QTemporaryDir staging;
    // TMPDIR points the run at a staging folder of its own, so whatever is found there later
    // belongs to this run. The 60000 ms given to finish() are half of the child's 120000 ms, so a
    // program that waited for its child to end would fail the test.
    Probe probe({QStringLiteral("signal-during-extraction"), tree.path()}, QStringLiteral(VEMO_PLUGIN_DIR),
                cache.path(), {testsupport::variable("TMPDIR", staging.path()), "VEMO_ARCHIVER_CHILD_BASE_MS=120000"});
    const ProbeRun run = probe.finish(60000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, QStringLiteral("extracting\n"));
    const auto stagingFolders = [&] { return QDir(staging.path()).entryList({QStringLiteral("vemo-arj-*")}, QDir::Dirs); };
    // Polled, because the child and its folder may go slightly later than the program itself. The
    // child is recognised by the staging path in its command line, and the folders are listed
    // afresh at each try.
    EXPECT_TRUE(testsupport::waitUntil([&] { return processesUsing(staging.path()) == 0 && stagingFolders().isEmpty(); },
                                   30000))
        << stagingFolders().join(u',').toStdString();
    EXPECT_EQ(apptest::workFoldersIn(cache.path()), QStringList());
}

TEST(ProgramRun, ClosingKeepsWhatTheNextStartRestores)
{
    QTemporaryDir cache;
    // With the old settings gone, whatever is read below was written by this run.
    QDir(QFileInfo(apptest::settingsFile()).path()).removeRecursively();
    const ProbeRun run = runProbe({QStringLiteral("close-now")}, QString(), cache.path());
    EXPECT_EQ(run.exitCode, 0);
    const QSettings kept(apptest::settingsFile(), QSettings::IniFormat);
    // These values are checked for being there, not for their content.
    for (const char *key : {"window/search", "window/viewer"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(kept.value(QString::fromLatin1(key)).toByteArray().isEmpty());
    }
    EXPECT_EQ(kept.value(QStringLiteral("list/columns/order")).toStringList(),
              (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(kept.value(QStringLiteral("search/pattern")).toString(), QStringLiteral("*"));
}

TEST(ProgramRun, StartUpShowsTheViewerThenTheSearchWindowInFront)
{
    QTemporaryDir cache;
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    MainModule::Main(StartOptions{});
    QWidget *viewer = nullptr;
    QWidget *searchWindow = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Titles are compared whole, blanks included: two spaces inside the viewer's title and one
        // at the end of the search window's.
        if (window->windowTitle() == QStringLiteral("Vemo  ビューワ"))
            viewer = window;
        if (window->windowTitle() == QStringLiteral("Vemo Search "))
            searchWindow = window;
    }
    ASSERT_TRUE(viewer && searchWindow);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(searchWindow->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(searchWindow));
    // The copy's own folder, private and empty.
    const QString workFolder = MainModule::WorkFolder();
    EXPECT_TRUE(workFolder.startsWith(cache.path() + QStringLiteral("/vemo-search/work-"))) << workFolder.toStdString();
    EXPECT_TRUE(workFolder.endsWith(u'/'));
    // Qt reports the owner's rights a second time as the User flags when the current user owns the
    // file, so both sets are expected. No group or other flag may appear.
    EXPECT_EQ(QFile::permissions(workFolder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_TRUE(QDir(workFolder).isEmpty());

    // The viewer button is disabled while the viewer shows and brings it back.
    auto *showViewer = searchWindow->findChild<QPushButton *>(QStringLiteral("cmdShowFrm"));
    EXPECT_FALSE(showViewer->isEnabled());
    // The viewer must survive close() as a hidden window: the same pointer is used again after the
    // button is clicked.
    viewer->close();
    EXPECT_TRUE(showViewer->isEnabled());
    QTest::mouseClick(showViewer, Qt::LeftButton);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(showViewer->isEnabled());
    MainModule::ReleaseWindows();
    MainModule::ReleaseWorkFolder();
    // A variable that was unset comes back empty, which the XDG rules treat the same way.
    qputenv("XDG_CACHE_HOME", oldCache);
}

TEST(ProgramRun, StartsWithTheFolderItIsGivenOrAsBefore)
{
    QTemporaryDir cache;
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    struct Case {
        QStringList arguments;
        QString location;
    };
    // No argument gives the root, a folder without a final slash gains one, and one that has it
    // gains no second. Quotes and blanks pass through unchanged.
    const Case cases[] = {
        {{}, QStringLiteral("/")},
        {{QStringLiteral("/some/folder")}, QStringLiteral("/some/folder/")},
        {{QStringLiteral("/it's a \"folder\"/")}, QStringLiteral("/it's a \"folder\"/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const StartCommand command = ReadStartOptions(c.arguments);
        ASSERT_TRUE(command.options);
        MainModule::Main(*command.options);
        QWidget *searchWindow = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == QStringLiteral("Vemo Search "))
                searchWindow = window;
        }
        ASSERT_TRUE(searchWindow);
        EXPECT_EQ(searchWindow->findChild<QLineEdit *>(QStringLiteral("SearchPath"))->text(), c.location);
        EXPECT_EQ(searchWindow->findChild<QLineEdit *>(QStringLiteral("SearchName"))->text(), QStringLiteral("*"));
        // Released in each round, so that the next Main builds its windows anew and the title
        // search can't pick up those of the round before.
        MainModule::ReleaseWindows();
    }
    qputenv("XDG_CACHE_HOME", oldCache);
}

TEST(ProgramRun, CacheFolderAndCheckToFlag)
{
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    struct Case {
        const char *cache;
        QString folder;
    };
    // Doubled and trailing slashes collapse, and "/" must not lead to "//vemo-search/". An empty
    // value and a relative one both fall back to .cache in the home folder, as the XDG rules ask
    // for paths that are not absolute.
    const Case cases[] = {
        {"/var/cache/u", QStringLiteral("/var/cache/u/vemo-search/")},
        {"/var/cache//u/", QStringLiteral("/var/cache/u/vemo-search/")},
        {"/", QStringLiteral("/vemo-search/")},
        {"", QDir::homePath() + QStringLiteral("/.cache/vemo-search/")},
        {"relative/cache", QDir::homePath() + QStringLiteral("/.cache/vemo-search/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cache);
        qputenv("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ(MainModule::CacheFolderOfUser(), c.folder);
    }
    qputenv("XDG_CACHE_HOME", oldCache);
    EXPECT_FALSE(MainModule::CheckToFlag(0));
    EXPECT_TRUE(MainModule::CheckToFlag(1));
    EXPECT_TRUE(MainModule::CheckToFlag(2));
}

} // namespace
