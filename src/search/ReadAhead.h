#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "search/FolderExclusion.h"
#include "search/FolderNode.h"
#include "search/NamePattern.h"
#include "search/SearchCriteria.h"
#include "search/WalkedFolder.h"

class WorkerPool;

// Worker threads that read folders before the walk gets to them: open each
// through its parent's descriptor, list it, stat and describe every entry,
// judge the criteria's cheap tests and, when asked, decide the contained
// text of its files. A large folder is described in chunks by several
// workers at once. Folders are taken in the order the walk needs them, and
// the folder the walk waits for goes before any other. The work ahead is
// capped in entries, bytes and open descriptors. The walk's own thread never
// touches the file system here: a folder that never answers holds a worker,
// not the walk. Everything the workers touch is shared with them, so the
// walk can end without waiting for a worker stuck in a slow read.
class ReadAhead {
public:
    struct Node;

    struct Settings {
        int workers = 1;
        WorkerPool *pool = nullptr;
        platform::LocalTimeConverter localTime;
        // Folders this deep and deeper are read one by one as the walk asks.
        int maxDepth = std::numeric_limits<int>::max();
        // The criteria of the cheap tests and the contained-text decision.
        std::optional<SearchCriteria> criteria;
        QString containedText;
        // The criteria test the name alone: entries whose names fail them are
        // reported by their listed kind, without their size and times.
        bool nameOnly = false;
        // The handler looks at names and kinds alone: no entry's size and
        // times are read.
        bool kindsOnly = false;
        // Subfolders neither listed nor read.
        FolderExclusion exclusion;
    };

    explicit ReadAhead(Settings settings);
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;
    // Stops the workers without waiting for them; each lets go of the shared
    // state when its current call returns.
    ~ReadAhead();

    // Starts reading the top folder.
    std::shared_ptr<Node> start(FolderNode::Ptr folder);
    // A folder the walk needs now and that was not read ahead (past the depth
    // limit, or named anew by a handler): through parentFd, or by its path
    // when parentFd is null.
    std::shared_ptr<Node> request(FolderNode::Ptr folder, std::shared_ptr<FolderFd> parentFd);

    // Waits for node to be read, calling onName once for every name read (as
    // it is read) and whileWaiting now and then while nothing is to be had;
    // stops when either gives false. The folder is handed over, and its
    // subfolders' nodes (none past the depth limit) given.
    bool take(const std::shared_ptr<Node> &node, const std::function<bool()> &onName,
              const std::function<bool()> &whileWaiting, WalkedFolder &folder,
              std::vector<std::shared_ptr<Node>> &children);
    // The walk goes elsewhere: node and everything read below it is dropped.
    void drop(const std::shared_ptr<Node> &node);

    // What the walk is done with goes to the workers to be freed, in
    // batches: the memory came from their heaps, and freeing it on the
    // walk's thread waits on their heaps' locks.
    void dispose(WalkedFolder &&folder, std::vector<std::shared_ptr<Node>> &&children);
    void dispose(std::shared_ptr<FolderFd> &&fd);

    static const FolderNode::Ptr &folderOf(const Node &node);
    // The criteria the cheap tests were judged by, or null.
    const SearchCriteria *judgedBy() const;
    // The text contained-text decisions were made for, or null.
    const QString *decidedFor() const;
    // The descriptor counter the walk's own folders share.
    const std::shared_ptr<std::atomic<int>> &heldFds() const;

    // The number of workers that suits this machine.
    static int defaultWorkers();

    struct Leftovers {
        std::vector<WalkedFolder> folders;
        std::vector<std::shared_ptr<Node>> nodes;
        std::vector<std::shared_ptr<FolderFd>> fds;
    };

private:
    struct Shared;
    void handOverLeftovers();

    std::shared_ptr<Shared> m_shared;
    Leftovers m_leftovers; // the walk's batch
    size_t m_leftoverCount = 0;
};
