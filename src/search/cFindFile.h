#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "archive/ArchiverLibrary.h"
#include "archive/LoadedArchivers.h"
#include "search/ArchiveText.h"
#include "platform/LocalTime.h"
#include "search/FolderExclusion.h"
#include "search/FolderNode.h"
#include "search/FoundEntry.h"
#include "search/NamePattern.h"
#include "search/SearchCriteria.h"

class ArchiveTextAhead;
class ContainedText;
class ReadAhead;
class WorkerPool;
struct WalkFrame;

// Walks a folder tree (and, on request, archives) and reports every entry by
// event. Runs on the caller's thread and yields once per directory entry.
// Worker threads may read folders ahead of the walk; the events, their order,
// the yields and the tests of Cancel are the same either way.
//
// The events come in one of two forms. Events are the texts the search
// window's description gives, made for each event, and a handler may assign
// to those that are the engine's own. EntryEvents hand over numbers and
// bytes, and whoever shows or writes an entry makes its texts.
class cFindFile {
public:
    struct Events {
        virtual ~Events() = default;
        virtual void SearchPath(QString &Path, QString &isArchive) = 0;
        virtual void Find(QString &strFileName, QString &strDirName, QString &lngFileSize,
                          QString &strFTCreate, QString &strFTUpdate, QString &strFTAccess,
                          qint32 &lngFileAttr, QString &inArchive) = 0;
    };
    // SearchPath: a folder about to be read (rawFileName empty), or a file
    // handed to the archive listing, with its extension.
    struct SearchedPath {
        const FolderNode *folder = nullptr;
        QByteArrayView rawFileName;
        const QString *extension = nullptr;
    };
    struct EntryEvents {
        virtual ~EntryEvents() = default;
        virtual void SearchPath(const SearchedPath &path) = 0;
        virtual void Find(const FoundEntry &entry) = 0;
    };
    // Lets pending window events run; called once per directory entry read.
    using YieldFunction = std::function<void()>;
    // Shows a modal message (text, caption); the walk goes on when it returns.
    using MessageFunction = std::function<void(const QString &text, const QString &caption)>;

    explicit cFindFile(Events &events);
    explicit cFindFile(EntryEvents &events);
    ~cFindFile();

    void setPath(const QString &strNewPath);
    const QString &Path() const { return m_path; }
    void setCancel(bool bolCancel) { m_cancel = bolCancel; }
    bool Cancel() const { return m_cancel; }

    void setYield(YieldFunction yield) { m_yield = std::move(yield); }
    // Lets window events run while the walk waits on something that is not
    // its own reading (a worker, an archiver's entries); not counted as the
    // yield per entry. A Cancel set meanwhile ends the wait and the walk.
    void setWaitYield(YieldFunction yield) { m_waitYield = std::move(yield); }
    void setMessageBox(MessageFunction messageBox) { m_messageBox = std::move(messageBox); }

    void Search(quintptr hwnd, bool SearchSub, qint32 SearchArchive);
    // Readies the process for walks: the open-file limit raised and the
    // descriptor table grown to what a walk holds. Search does it too; a
    // program calls it first, before it has threads, when growing the table
    // needs no wait for them.
    static void PrepareProcess();

    // Threads that read folders: 1 reads each folder on the caller's thread
    // as the walk reaches it; more read ahead. 0, the default, takes
    // VEMO_WALK_THREADS or else a number that suits the machine.
    void setReadThreads(int threads) { m_readThreads = threads; }
    // The criteria the Find handler filters by, for the threads reading ahead:
    // they judge the size, date, attribute and name tests and decide the
    // contained text of the files that pass. When the name alone decides,
    // no size or times are read for entries whose names fail (those are
    // reported by their kind, with empty texts).
    void setContentTest(const SearchCriteria &criteria, const QString &containedText);
    // The Find handler looks at names and whether entries are folders, and
    // nothing else (it counts): where the content test's criteria hold no
    // size, date, attribute or text condition, no entry's size and times
    // are read.
    void setKindsOnly(bool kindsOnly) { m_kindsOnly = kindsOnly; }
    // Folders the walk neither enters nor reports (FolderExclusion's items);
    // the folder a search starts at is always walked.
    void setExcludedFolders(const QStringList &items) { m_exclusion = FolderExclusion(items); }
    // How often the walks so far have tested Cancel; for tests that compare walks.
    quint64 CancelTests() const { return m_cancelTests; }

    // The folder the walk has read where an archive lies, so that the
    // archive is opened through it rather than by a path that may pass
    // PATH_MAX; fd opens it only when an archive is really listed.
    struct ArchiveFolder {
        std::function<int()> fd;
        const FolderNode *node = nullptr;
        QString path; // the text the handlers saw it by
    };

private:
    using Frame = WalkFrame;
    struct Level;
    struct FolderLocation;
    using Frames = std::deque<Frame>;
    using Levels = std::vector<Level>;

    bool WalkFolder(Frames &frames, Levels &levels, const FolderLocation &location);
    void AnnounceFolder(Frame &frame);
    bool ReadFolder(Frame &frame, Levels &levels, const FolderLocation &location);
    bool ReadFolderHere(Frame &frame, Levels &levels, const FolderLocation &location);
    bool ReportEntries(Frame &frame, const Level &level, bool folders);
    void ReportEntry(Frame &frame, FoundEntry &found, qint32 &attributes);
    FolderLocation SubfolderLocation(Frames &frames);
    // Hands what the frame or levels read ahead to the workers to free.
    void PopFrame(Frames &frames);
    void PopLevels(Levels &levels, size_t count);
    void EndReadAhead(Frames &frames, Levels &levels);
    int FolderFdOf(Levels &levels, size_t index);
    void ListArchive(quintptr hwnd, Frame &frame, size_t fileIndex, qint32 kinds, const ArchiveFolder &folder);
    // With the archive-contents option: which archives' entries are read for
    // the contained text, ahead of their listing or during it.
    bool ReadsArchiveTexts() const;
    void StartArchiveTexts(int threads);
    void QueueArchiveTexts(Frame &frame, size_t upToFile);
    std::optional<ArchiveText::Found> ArchiveEntriesHolding(Frame &frame, size_t fileIndex, const QByteArray &rawPath,
                                                            const ArchiverDll &dll);
    // entry marked with whether the place's entry holds the contained text.
    FoundEntry decidedEntry(FoundEntry entry, const std::unordered_set<quint64> &holding, quint64 place) const;
    bool YieldAndTestCancel();
    bool WaitAndTestCancel();
    bool TestCancel()
    {
        ++m_cancelTests;
        return m_cancel;
    }
    int ReadThreads() const;

    Events *m_events = nullptr;           // the text events, or
    EntryEvents *m_entryEvents = nullptr; // the number events
    QString m_path;
    volatile bool m_cancel = false;
    quint64 m_cancelTests = 0;
    int m_readThreads = 0;
    std::optional<SearchCriteria> m_contentCriteria;
    QString m_contentText;
    bool m_kindsOnly = false;
    FolderExclusion m_exclusion;
    bool m_readKindsOnly = false; // in the search running
    std::optional<NamePattern> m_failingNames; // entries read by kind alone, on this thread
    platform::LocalTimeConverter m_localTime;
    std::unique_ptr<WorkerPool> m_pool; // kept from search to search
    std::unique_ptr<ReadAhead> m_readAhead; // during a search
    // During a search reading archive entries for the text: ahead on
    // workers, or here with the text of m_archiveContained.
    std::unique_ptr<ArchiveTextAhead> m_archiveTextAhead;
    std::unique_ptr<ContainedText> m_archiveContained;
    LoadedArchivers m_archivers; // of the search running, on this thread
    int m_keepOpenDepth = 0;
    qint32 m_kinds = 0; // of the search running
    YieldFunction m_yield;
    YieldFunction m_waitYield;
    MessageFunction m_messageBox;
};
