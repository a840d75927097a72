#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "archive/Archiver.h"
#include "search/cFindFile.h"

// Readable failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// What one Find reported.
struct ListedEntry {
    QString name, dir, size, created, written, accessed;
    qint32 attribute = 0;
    QString inArchive;
};

struct ShownMessage {
    QString text, caption;
    bool operator==(const ShownMessage &) const = default;
};

// The events and messages of one search over a folder.
class ListingRecorder : public cFindFile::Events {
public:
    void SearchPath(QString &Path, QString &isArchive) override;
    void Find(QString &strFileName, QString &strDirName, QString &lngFileSize, QString &strFTCreate,
              QString &strFTUpdate, QString &strFTAccess, qint32 &lngFileAttr,
              QString &inArchive) override;

    // "P path isArchive" and "F name dir size inArchive", in order.
    QStringList log;
    std::vector<ListedEntry> found;
    std::vector<ShownMessage> messages;
};

// Collects the messages of the extractions that are handed box().
struct ExtractionMessages {
    ExtractionMessages() = default;
    ExtractionMessages(const ExtractionMessages &) = delete;
    ExtractionMessages &operator=(const ExtractionMessages &) = delete;
    Archiver::MessageFunction box();
    std::vector<ShownMessage> shown;
};

constexpr quintptr testWindowHandle = 0x5eed;

// Searches folder (no subfolders) with the kinds mask; the files in it go to
// the archive listing when the mask is 2 or more.
ListingRecorder searchFolder(const QString &folder, qint32 kinds);
// The entries reported for one archive by a search of its folder.
std::vector<ListedEntry> listArchive(const QString &archivePath, qint32 kinds);

// Runs the tests matching filter in a copy of this test program placed in a
// folder of its own, so that the plugin search sees only the plugins put
// beside it (file name in the copy's folder, source path) and the given
// LD_LIBRARY_PATH. Gives the exit code and the output.
struct ChildResult {
    int exitCode = -1;
    QString output;
};
ChildResult runInProgramCopy(const QString &filter,
                             const QList<std::pair<QString, QString>> &plugins,
                             const QString &libraryPath = QString(),
                             const QString &workingFolder = QString());
// Exit 0 after running (not skipping) at least one test.
::testing::AssertionResult childPassed(const ChildResult &child);
// True inside such a copy; the tests meant for it skip elsewhere.
bool inProgramCopy();
#define SKIP_UNLESS_IN_PROGRAM_COPY()                                                     \
    do {                                                                                   \
        if (!inProgramCopy())                                                              \
            GTEST_SKIP() << "runs in a copy of the program (see runInProgramCopy)";        \
    } while (0)

// The build's own plugins folder, and one plugin in it ("unlha32.so").
QString builtPluginFolder();
QString builtPlugin(const QString &fileName);
QString scriptedPlugin();

// Writes a file, creating its folder; true on success.
bool writeText(const QString &path, const QByteArray &content);

// Skips a test whose plugin has not been built (yet).
#define REQUIRE_BUILT_PLUGIN(file)                                                        \
    do {                                                                                   \
        if (!QFile::exists(builtPlugin(QStringLiteral(file))))                             \
            GTEST_SKIP() << file << " is not built";                                       \
    } while (0)

// std::string paths of the fixture makers, as the program spells them.
inline QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}
