#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

#include "archive/ArchiverLibrary.h"
#include "search/ArchiveText.h"
#include "search/TextMatching.h"

class WorkerPool;

// Reads, on worker threads, which entries of the archives the walk is about
// to list hold the contained text (ArchiveText), so that the listing, which
// stays on the walk's thread, only picks up the answer. Archives are read in
// the order they are added; the walk adds a few ahead of the one it lists.
// Everything the workers touch is shared with them: the end of a search
// waits for none of them, and a read under way ends at its next chunk.
class ArchiveTextAhead {
public:
    struct Job;
    struct Settings {
        QString text;
        TextMatching matching;
        QString namePattern; // entries whose names fail it are not read
        WorkerPool *pool = nullptr;
        int workers = 1;
    };

    explicit ArchiveTextAhead(Settings settings);
    ArchiveTextAhead(const ArchiveTextAhead &) = delete;
    ArchiveTextAhead &operator=(const ArchiveTextAhead &) = delete;
    ~ArchiveTextAhead();

    // False when the pool had no thread to give: nothing would be read.
    bool isRunning() const { return m_running; }

    // The archive at rawPath, read through dll's plugin.
    std::shared_ptr<Job> add(QByteArray rawPath, const ArchiverDll &dll);
    // The places of the job's entries that hold the text (and the listing
    // read with them), once read; asks whileWaiting now and then, and gives
    // nothing when it says false.
    std::optional<ArchiveText::Found> take(const std::shared_ptr<Job> &job,
                                           const std::function<bool()> &whileWaiting);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
};
