#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "search/NamePattern.h"
#include "search/SearchCriteria.h"
#include "search/WalkedFolder.h"

// Worker threads that read folders before the walk gets to them: open each
// through its parent's descriptor, list it, stat and describe every entry
// and, when asked, decide the contained text of its files. Folders are taken
// in the order the walk needs them, and the folder the walk waits for goes
// before any other. The work ahead is capped in entries, bytes and open
// descriptors. Everything the workers touch is shared with them, so the
// walk can end without waiting for a worker stuck in a slow read.
class ReadAhead {
public:
    struct Node;

    struct Settings {
        int workers = 1;
        platform::LocalTimeConverter localTime;
        // Folders this deep and deeper are left to the walk itself.
        int maxDepth = 256;
        // The contained-text decision, made for entries that pass the rest.
        std::optional<SearchCriteria> criteria;
        QString containedText;
        // The criteria test the name alone: entries whose names fail them are
        // reported by their listed kind, without their size and times.
        bool nameOnly = false;
        // The handler looks at names and kinds alone: no entry's size and
        // times are read.
        bool kindsOnly = false;
    };

    explicit ReadAhead(Settings settings);
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;
    // Stops the workers; they let go of the shared state when their current
    // block is read.
    ~ReadAhead();

    // Starts reading the top folder.
    std::shared_ptr<Node> start(const QString &path, const QByteArray &rawPath);

    // Waits for node to be read, or reads it here when no worker has taken
    // it, calling onName once for every name read (as it is read); stops
    // when onName gives false. The folder is handed
    // over, and its subfolders' nodes (empty past the depth limit) given.
    bool take(const std::shared_ptr<Node> &node, const std::function<bool()> &onName, WalkedFolder &folder,
              std::vector<std::shared_ptr<Node>> &children);
    // The walk goes elsewhere: node and everything read below it is dropped.
    void drop(const std::shared_ptr<Node> &node);

    // What the walk is done with goes to the workers to be freed, in
    // batches: the memory came from their heaps, and freeing it on the
    // walk's thread waits on their heaps' locks.
    void dispose(WalkedFolder &&folder, std::vector<std::shared_ptr<Node>> &&children);
    void dispose(std::shared_ptr<FolderFd> &&fd);

    static const QString &pathOf(const Node &node);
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

    // Which entries a thread describes by their kind alone, with the name
    // pattern of its own that the rule points to.
    struct KindOnlyReading {
        explicit KindOnlyReading(const Settings &settings);
        KindOnlyReading(const KindOnlyReading &) = delete;
        KindOnlyReading &operator=(const KindOnlyReading &) = delete;

        std::optional<NamePattern> names;
        KindOnlyRule rule;
    };

    std::shared_ptr<Shared> m_shared;
    const KindOnlyReading m_reading; // for the folders the walk's thread reads
    Leftovers m_leftovers; // the walk's batch
    size_t m_leftoverCount = 0;
};
