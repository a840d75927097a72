#include <gtest/gtest.h>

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
#include "ChildProgram.h"
#include "app/MainModule.h"
#include "app/StartOptions.h"

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString output;
};

// The probe is copied away from the build tree, so only LD_LIBRARY_PATH can
// put an archiver plugin in reach.
ProbeRun runProbe(const QStringList &arguments, const QString &libraryPath, const QString &cache)
{
    QTemporaryDir home;
    const QString probe = home.path() + QStringLiteral("/vemo-window-probe");
    EXPECT_TRUE(QFile::copy(QStringLiteral(VEMO_WINDOW_PROBE), probe));
    const testsupport::Finished run = testsupport::runToEnd(
        {probe, testsupport::encodedArguments(arguments),
         {"QT_QPA_PLATFORM=offscreen", testsupport::variable("LD_LIBRARY_PATH", libraryPath),
          testsupport::variable("XDG_CACHE_HOME", cache)},
         {}, testsupport::ErrorOutput::Forwarded});
    EXPECT_NE(run.exitCode, -1) << "the probe did not end on its own";
    return {run.exitCode, QString::fromUtf8(run.output)};
}

TEST(ProgramRun, LzhBoxFollowsThePluginsPresence)
{
    QTemporaryDir plugins;
    QTemporaryDir cache;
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
    EXPECT_EQ(run.output, message + message + QStringLiteral("2個見つかりました。\n"));
}

TEST(ProgramRun, ClosingDuringASearchEndsTheProgramAtOnce)
{
    QTemporaryDir tree;
    apptest::writeFileGrid(tree.path(), 20, 200, QStringLiteral("日本%1/file%2.txt"), "日本語");
    QTemporaryDir cache;
    const QString workFolder = cache.path() + QStringLiteral("/vemo-search/Temp/");
    apptest::writeFile(workFolder, QStringLiteral("left-from-a-preview.txt"), "x");

    const ProbeRun run = runProbe({QStringLiteral("close-during-search"), tree.path()}, QString(), cache.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, QStringLiteral("closing\n"));
    EXPECT_FALSE(QDir(workFolder).exists());
}

TEST(ProgramRun, ClosingKeepsWhatTheNextStartRestores)
{
    QTemporaryDir cache;
    QDir(QFileInfo(apptest::settingsFile()).path()).removeRecursively();
    const ProbeRun run = runProbe({QStringLiteral("close-now")}, QString(), cache.path());
    EXPECT_EQ(run.exitCode, 0);
    const QSettings kept(apptest::settingsFile(), QSettings::IniFormat);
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
        if (window->windowTitle() == QStringLiteral("Vemo  ビューワ"))
            viewer = window;
        if (window->windowTitle() == QStringLiteral("Vemo Search "))
            searchWindow = window;
    }
    ASSERT_TRUE(viewer && searchWindow);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(searchWindow->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(searchWindow));
    EXPECT_EQ(MainModule::WorkFolder(), cache.path() + QStringLiteral("/vemo-search/Temp/"));
    // Nothing is created before an extraction writes there.
    EXPECT_FALSE(QDir(MainModule::WorkFolder()).exists());

    // The viewer button is disabled while the viewer shows and brings it back.
    auto *showViewer = searchWindow->findChild<QPushButton *>(QStringLiteral("cmdShowFrm"));
    EXPECT_FALSE(showViewer->isEnabled());
    viewer->close();
    EXPECT_TRUE(showViewer->isEnabled());
    QTest::mouseClick(showViewer, Qt::LeftButton);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(showViewer->isEnabled());
    MainModule::ReleaseWindows();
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
        MainModule::ReleaseWindows();
    }
    qputenv("XDG_CACHE_HOME", oldCache);
}

TEST(ProgramRun, WorkFolderAndCheckToFlag)
{
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    struct Case {
        const char *cache;
        QString folder;
    };
    const Case cases[] = {
        {"/var/cache/u", QStringLiteral("/var/cache/u/vemo-search/Temp/")},
        {"/var/cache/u/", QStringLiteral("/var/cache/u/vemo-search/Temp/")},
        {"", QDir::homePath() + QStringLiteral("/.cache/vemo-search/Temp/")},
        {"relative/cache", QDir::homePath() + QStringLiteral("/.cache/vemo-search/Temp/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cache);
        qputenv("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ(MainModule::WorkFolderOfUser(), c.folder);
    }
    qputenv("XDG_CACHE_HOME", oldCache);
    EXPECT_FALSE(MainModule::CheckToFlag(0));
    EXPECT_TRUE(MainModule::CheckToFlag(1));
    EXPECT_TRUE(MainModule::CheckToFlag(2));
}

} // namespace
