/*
 * Lets the archive tests look at a search from outside and run under a plugin set of their
 * choosing. A search reports into a ListingRecorder, which keeps events and messages for the test
 * to compare afterwards. For plugin look-up, the test program is placed in a temporary folder with
 * the chosen plugins and started again with a filter. A marker in the child's environment tells
 * the tests in it that they run in the copy.
 */
#include "ArchiveTestSupport.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ChildProgram.h"
#include "archive/Archiver.h"
#include "platform/PluginFolders.h"

namespace {

constexpr const char *copyMarker = "VEMO_ARCHIVE_TESTS_IN_COPY";

bool placeProgram(const QString &source, const QString &target)
{
    // A hard link is instant; a copy does when the folders are on two disks.
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return QFile::copy(source, target);
}

QList<QByteArray> childEnvironment(const QString &libraryPath)
{
    // The test is for null, not empty: the default QString() gives the bare variable name without
    // "=", while an empty but non-null path still becomes an assignment.
    return {QByteArray(copyMarker) + "=1",
            libraryPath.isNull() ? QByteArray("LD_LIBRARY_PATH") : testsupport::variable("LD_LIBRARY_PATH", libraryPath)};
}

} // namespace

void ListingRecorder::SearchPath(QString &Path, QString &isArchive)
{
    // The values go into one arg() call, which replaces all places at once; chained calls would
    // also replace a "%1" standing in a file name.
    log.append(QStringLiteral("P %1 %2").arg(Path, isArchive));
}

void ListingRecorder::Find(QString &strFileName, QString &strDirName, QString &lngFileSize,
                           QString &strFTCreate, QString &strFTUpdate, QString &strFTAccess,
                           qint32 &lngFileAttr, QString &inArchive)
{
    log.append(QStringLiteral("F %1 %2 %3 %4").arg(strFileName, strDirName, lngFileSize, inArchive));
    found.push_back({strFileName, strDirName, lngFileSize, strFTCreate, strFTUpdate, strFTAccess,
                     lngFileAttr, inArchive});
}

Archiver::MessageFunction ExtractionMessages::box()
{
    // The function keeps a pointer to this object, so the object must outlive every extraction
    // that was handed it.
    return [this](const QString &text, const QString &caption) { shown.push_back({text, caption}); };
}

ListingRecorder searchFolder(const QString &folder, qint32 kinds)
{
    // Declared before the finder, which reports into it by reference, so that it is destroyed
    // after the finder.
    ListingRecorder recorder;
    cFindFile finder(recorder);
    finder.setMessageBox([&recorder](const QString &text, const QString &caption) {
        recorder.messages.push_back({text, caption});
    });
    finder.setPath(folder);
    finder.Search(testWindowHandle, false, kinds);
    return recorder;
}

std::vector<ListedEntry> listArchive(const QString &archivePath, qint32 kinds)
{
    std::vector<ListedEntry> entries;
    for (const ListedEntry &entry : searchFolder(QFileInfo(archivePath).path(), kinds).found) {
        // An archive's entries carry the archive's own path as their dir. The comparison drops
        // plain files and the entries of other archives in the folder, and needs archivePath
        // spelled as the search spells it.
        if (entry.dir == archivePath)
            entries.push_back(entry);
    }
    return entries;
}

ChildResult runInProgramCopy(const QString &filter,
                             const QList<std::pair<QString, QString>> &plugins,
                             const QString &libraryPath, const QString &workingFolder)
{
    ChildResult result;
    // Removed with all its content on return, which is why the child is run to its end first. The
    // early returns leave exitCode at -1, so childPassed fails and shows their output.
    QTemporaryDir top;
    const QString bin = top.filePath(QStringLiteral("bin"));
    const QString program = bin + QStringLiteral("/archive_tests");
    if (!QDir().mkpath(bin) || !placeProgram(platform::programFolder() + QStringLiteral("archive_tests"), program)) {
        result.output = QStringLiteral("cannot place the copy in ") + bin;
        return result;
    }
    for (const auto &[name, source] : plugins) {
        // QFile::copy does not overwrite, so the same plugin name given twice ends here as a
        // failure.
        if (!QFile::copy(source, bin + u'/' + name)) {
            result.output = QStringLiteral("cannot copy ") + source;
            return result;
        }
    }
    const testsupport::Finished child = testsupport::runToEnd(
        {program, testsupport::encodedArguments({QStringLiteral("--gtest_filter=") + filter}),
         childEnvironment(libraryPath), workingFolder.isEmpty() ? top.path() : workingFolder,
         testsupport::ErrorOutput::Merged});
    result.output = QString::fromLocal8Bit(child.output);
    result.exitCode = child.exitCode;
    return result;
}

::testing::AssertionResult childPassed(const ChildResult &child)
{
    // Exit code 0 is not enough, since a filter that matches nothing, or tests that all skip, also
    // give 0. A single skipped test fails the whole run, even beside passed ones.
    const bool ran = child.output.contains(QStringLiteral("[  PASSED  ]"))
        && !child.output.contains(QStringLiteral("[  PASSED  ] 0 tests"))
        && !child.output.contains(QStringLiteral("[  SKIPPED ]"));
    if (child.exitCode == 0 && ran)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "exit " << child.exitCode << "\n" << child.output.toStdString();
}

bool inProgramCopy()
{
    return qgetenv(copyMarker) == "1";
}

QString builtPluginFolder()
{
    return QStringLiteral(VEMO_PLUGIN_DIR "/");
}

QString builtPlugin(const QString &fileName)
{
    return builtPluginFolder() + fileName;
}

QString scriptedPlugin()
{
    return QStringLiteral(VEMO_SCRIPTED_PLUGIN);
}

bool writeText(const QString &path, const QByteArray &content)
{
    // The result is not looked at because a missing folder makes the open below fail.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
