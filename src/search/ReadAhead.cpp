#include "search/ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>

#include <QScopeGuard>

#include <sched.h>

#include "search/NamePattern.h"
#include "search/ResultFilter.h"
#include "search/WorkerPool.h"

namespace {

// Caps on the work done ahead of the walk.
constexpr size_t aheadEntryCap = 32 * 1024;
constexpr size_t aheadByteCap = 24 * 1024 * 1024;
// Files larger than this are read as tasks of their own, so that a worker
// does not hold up the rest of their folder's files.
constexpr quint64 inlineScanLimit = 256 * 1024;
// A folder is described by several workers at once when it holds more than
// a chunk: as many entries as take about this long to describe (a stat each,
// as fast lately), from 4 on a slow disk to 512 on a fast one.
constexpr qint64 chunkNanoseconds = 2'000'000;
constexpr size_t minChunkEntries = 4;
constexpr size_t maxChunkEntries = 512;
// Entries slower than this to describe wait on the disk or the network, not
// on the processor: more workers then ask in parallel, up to the most.
constexpr qint64 slowEntryNanoseconds = 100'000;
constexpr size_t mostWorkers = 64;
// Keys are the child indices from the top; past this many levels folders
// compare by the order they were found in, which is nearly the walk's.
constexpr size_t keyLevels = 32;
// Entries, nodes and descriptors the walk hands back to be freed at a time.
constexpr size_t leftoverBatch = 1024;
constexpr size_t leftoverFdBatch = 64;
// How often a walk waiting for a worker looks up.
constexpr auto waitStep = std::chrono::milliseconds(1);

size_t bytesOf(const WalkedFolder &folder)
{
    return sizeof folder + folder.entries.capacity() * sizeof(WalkedEntry) + size_t(folder.names.capacity())
        + (folder.subfolders.capacity() + folder.files.capacity()) * sizeof(quint32);
}

int descriptorCap()
{
    return int(std::clamp<long>(platform::openFileLimit() / 4, 16, 2048));
}

} // namespace

struct ReadAhead::Node {
    FolderNode::Ptr folderNode;
    std::shared_ptr<FolderFd> parentFd; // until the folder is opened; none to open it by its path
    std::vector<uint32_t> key;
    quint64 seq = 0;
    int depth = 0;
    bool readsAhead = true; // its subfolders too, as the walk will want them
    size_t chunkEntries = 0; // when it is described in chunks
    std::atomic<int> namesRead{0};
    std::atomic<bool> dropped{false};
    // Set once described and scanned: the walk then takes it without the lock.
    std::atomic<bool> readyToTake{false};

    // Guarded by Shared::mutex, but for the entries of folder, which chunk
    // tasks fill one range each while chunksLeft is above 0.
    bool taken = false;
    bool listed = false;   // described, sorted and charged
    bool consumed = false; // by the walk's thread, which alone reads it
    int chunksLeft = 0;
    int scansLeft = 0;
    size_t chargedEntries = 0;
    size_t chargedBytes = 0;
    WalkedFolder folder;
    std::vector<quint32> bigFiles; // found by the chunks, scanned once all are done
    std::vector<std::shared_ptr<Node>> children;

    bool ready() const { return listed && chunksLeft == 0 && scansLeft == 0; }
    void markReady() { readyToTake.store(true, std::memory_order_release); }
};

namespace {

struct Task {
    enum class Kind : quint8 { List, Describe, Scan };
    std::shared_ptr<ReadAhead::Node> node;
    Kind kind = Kind::List;
    quint32 index = 0; // the chunk described, or the entry scanned
};

// A worker's own tools: a filter, a name pattern and a buffer for names.
struct WorkerTools {
    explicit WorkerTools(const ReadAhead::Settings &settings)
    {
        if (settings.criteria) {
            filter.emplace(*settings.criteria, settings.containedText);
            if (settings.nameOnly)
                names.emplace(settings.criteria->NamePattern, settings.criteria->Matching.nameFolding());
        }
        rule = {names ? &*names : nullptr, settings.kindsOnly};
    }
    WorkerTools(const WorkerTools &) = delete;
    WorkerTools &operator=(const WorkerTools &) = delete;

    std::optional<ResultFilter> filter;
    std::optional<NamePattern> names;
    KindOnlyRule rule;
    QString name;
};

} // namespace

struct ReadAhead::Shared {
    struct Worker {
        std::condition_variable wake;
        bool idle = false;
    };
    // The task the walk needs later.
    struct Later {
        bool operator()(const Task &a, const Task &b) const
        {
            if (a.node->key != b.node->key)
                return b.node->key < a.node->key;
            if (a.node->seq != b.node->seq)
                return a.node->seq > b.node->seq;
            if (a.kind != b.kind)
                return a.kind > b.kind;
            return a.index > b.index;
        }
    };
    using Queue = std::priority_queue<Task, std::vector<Task>, Later>;

    explicit Shared(Settings settings)
        : settings(std::move(settings)), maker(this->settings.localTime),
          heldFds(std::make_shared<std::atomic<int>>(0)), fdCap(descriptorCap())
    {
        if (this->settings.criteria && !this->settings.containedText.isEmpty())
            decidedFor = this->settings.containedText;
    }

    std::optional<Task> pick();
    bool listAllowed() const { return !lists.empty() && belowCaps(1); }
    // Below the caps, or well below (parts in four) to start again once held
    // back, so that workers do not wake for every folder the walk takes.
    bool belowCaps(int fourths) const
    {
        const auto part = [fourths](size_t cap) { return cap - cap * size_t(fourths - 1) / 4; };
        return aheadEntries < part(aheadEntryCap) && aheadBytes < part(aheadByteCap)
            && size_t(heldFds->load(std::memory_order_relaxed)) < part(size_t(fdCap));
    }
    void wakeWorkers(size_t count);
    bool stopped(const Node &node) const
    {
        return stop.load(std::memory_order_relaxed) || node.dropped.load(std::memory_order_relaxed);
    }
    void list(const std::shared_ptr<Node> &node, WorkerTools &tools);
    void describe(WalkedFolder &folder, const Node &node, size_t begin, size_t end, WorkerTools &tools,
                  std::vector<quint32> &bigFiles);
    void describeChunk(const Task &task, WorkerTools &tools);
    size_t chunkEntries() const;
    void noteDescribed(size_t entries, qint64 nanoseconds);
    void addWorkersWhenSlow(const std::shared_ptr<Shared> &self);
    void finishDescribing(const std::shared_ptr<Node> &node, WalkedFolder *local, std::vector<quint32> bigFiles);
    void scan(const Task &task, WorkerTools &tools);
    void finishScan(const std::shared_ptr<Node> &node);
    void uncharge(Node &node);
    std::vector<std::shared_ptr<Node>> childrenOf(const Node &node, const WalkedFolder &folder);
    void freeLeftovers();
    static void work(const std::shared_ptr<Shared> &shared, size_t index);

    const Settings settings;
    const EntryMaker maker;
    QString decidedFor;
    std::mutex mutex;
    Queue lists;
    Queue tasks; // chunks to describe and files to scan, of folders listed already
    std::shared_ptr<Node> awaited;
    std::condition_variable walkWakes;
    std::vector<std::unique_ptr<Worker>> workers; // room for the most, started or not
    size_t startedWorkers = 0;
    std::vector<size_t> idle;
    // A worker went idle at a cap with folders left to list. The walk
    // uncharges without the lock, then reads this; a worker sets it, then
    // reads the charges again: one of the two sees the other.
    std::atomic<bool> heldBack{false};
    std::atomic<bool> stop{false};
    std::atomic<size_t> aheadEntries{0};
    std::atomic<size_t> aheadBytes{0};
    std::shared_ptr<std::atomic<int>> heldFds;
    const int fdCap;
    std::atomic<quint64> nextSeq{0};
    // What describing an entry has lately cost, in nanoseconds.
    std::atomic<qint64> entryNanoseconds{0};
    std::mutex leftoverMutex;
    std::vector<Leftovers> leftovers;
    std::atomic<bool> anyLeftovers{false};
};

std::optional<Task> ReadAhead::Shared::pick()
{
    if (awaited && !awaited->taken && !awaited->dropped) {
        awaited->taken = true;
        return Task{awaited};
    }
    while (!lists.empty() && (lists.top().node->taken || lists.top().node->dropped))
        lists.pop();
    const bool listsAllowed = listAllowed();
    if (!tasks.empty() && (!listsAllowed || !Later()(tasks.top(), lists.top()))) {
        Task task = tasks.top();
        tasks.pop();
        return task;
    }
    if (!listsAllowed)
        return std::nullopt;
    Task task = lists.top();
    lists.pop();
    task.node->taken = true;
    return task;
}

void ReadAhead::Shared::wakeWorkers(size_t count)
{
    for (; count > 0 && !idle.empty(); --count) {
        Worker &worker = *workers[idle.back()];
        idle.pop_back();
        worker.idle = false;
        worker.wake.notify_one();
    }
}

void ReadAhead::Shared::work(const std::shared_ptr<Shared> &shared, size_t index)
{
    WorkerTools tools(shared->settings);
    Worker &me = *shared->workers[index];
    std::unique_lock lock(shared->mutex);
    while (!shared->stop) {
        std::optional<Task> task = shared->pick();
        if (!task) {
            if (shared->anyLeftovers.load(std::memory_order_relaxed)) {
                lock.unlock();
                shared->freeLeftovers();
                lock.lock();
                continue;
            }
            if (!shared->lists.empty()) {
                shared->heldBack = true;
                if (shared->belowCaps(1))
                    continue;
            }
            me.idle = true;
            shared->idle.push_back(index);
            me.wake.wait(lock, [&] { return !me.idle || shared->stop; });
            continue;
        }
        // More may be waiting; pass the word on rather than wake everyone.
        if (shared->listAllowed() || !shared->tasks.empty())
            shared->wakeWorkers(1);
        lock.unlock();
        switch (task->kind) {
        case Task::Kind::List:
            shared->list(task->node, tools);
            break;
        case Task::Kind::Describe:
            shared->describeChunk(*task, tools);
            break;
        case Task::Kind::Scan:
            shared->scan(*task, tools);
            break;
        }
        task.reset();
        shared->freeLeftovers();
        lock.lock();
        shared->addWorkersWhenSlow(shared);
    }
    // The walk's last leftovers, handed over as it stopped us.
    lock.unlock();
    shared->freeLeftovers();
}

void ReadAhead::Shared::list(const std::shared_ptr<Node> &node, WorkerTools &tools)
{
    WalkedFolder folder;
    if (!stopped(*node)) {
        const FolderNode &where = *node->folderNode;
        platform::DirListing listing = node->parentFd
            ? platform::DirListing::openChild(node->parentFd->get(), where.rawName())
            : platform::DirListing::openPath(where.rawName());
        node->parentFd.reset();
        if (listing.isOpen()) {
            readNamesInto(listing, folder, [&] {
                node->namesRead.store(folder.namesRead, std::memory_order_release);
                return !stopped(*node);
            });
            if (!folder.entries.empty())
                folder.fd = std::make_shared<FolderFd>(listing.releaseFd(), heldFds);
        }
    }
    node->namesRead.store(folder.namesRead, std::memory_order_release);
    const size_t count = folder.entries.size();
    const size_t chunk = chunkEntries();
    if (count <= chunk || stopped(*node)) {
        std::vector<quint32> bigFiles;
        describe(folder, *node, 0, count, tools, bigFiles);
        finishDescribing(node, &folder, std::move(bigFiles));
        return;
    }
    // A large folder, or a slow one: the other chunks go to whoever is free,
    // this worker takes the first.
    const auto chunks = quint32((count + chunk - 1) / chunk);
    {
        std::lock_guard lock(mutex);
        node->folder = std::move(folder);
        node->chunkEntries = chunk;
        node->chunksLeft = int(chunks);
        for (quint32 chunk = 1; chunk < chunks; ++chunk)
            tasks.push(Task{node, Task::Kind::Describe, chunk});
        wakeWorkers(chunks - 1);
    }
    describeChunk(Task{node, Task::Kind::Describe, 0}, tools);
}

void ReadAhead::Shared::describe(WalkedFolder &folder, const Node &node, size_t begin, size_t end,
                                 WorkerTools &tools, std::vector<quint32> &bigFiles)
{
    const int fd = folder.fd ? folder.fd->get() : -1;
    ResultFilter *filter = tools.filter ? &*tools.filter : nullptr;
    const bool decides = filter && !decidedFor.isEmpty() && fd >= 0;
    const auto started = std::chrono::steady_clock::now();
    const auto noteTime = qScopeGuard([&] {
        noteDescribed(end - begin, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now() - started).count());
    });
    for (size_t i = begin; i < end && !stopped(node); ++i) {
        WalkedEntry &entry = folder.entries[i];
        if (!maker.make(fd, folder, entry, tools.rule, tools.name)) {
            entry.gone = true;
            continue;
        }
        if (!filter)
            continue;
        if (entry.cheapTests == WalkedEntry::Verdict::Unknown)
            entry.cheapTests = filter->judgeCheapTests(entry, folder.nameOf(entry), tools.name);
        if (!decides || !filter->reachesContent(entry))
            continue;
        if (entry.size > inlineScanLimit)
            bigFiles.push_back(quint32(i));
        else
            entry.content = filter->decideContent(entry, folder.cNameOf(entry), fd, stop);
    }
}

void ReadAhead::Shared::describeChunk(const Task &task, WorkerTools &tools)
{
    Node &node = *task.node;
    const size_t begin = size_t(task.index) * node.chunkEntries;
    const size_t end = std::min(begin + node.chunkEntries, node.folder.entries.size());
    std::vector<quint32> bigFiles;
    describe(node.folder, node, begin, end, tools, bigFiles);
    {
        std::lock_guard lock(mutex);
        node.bigFiles.insert(node.bigFiles.end(), bigFiles.begin(), bigFiles.end());
        if (--node.chunksLeft > 0)
            return;
    }
    std::sort(node.bigFiles.begin(), node.bigFiles.end());
    finishDescribing(task.node, nullptr, std::move(node.bigFiles));
}

// Called with the lock held, which the end of the search takes to stop the
// workers: the pool is still there.
void ReadAhead::Shared::addWorkersWhenSlow(const std::shared_ptr<Shared> &self)
{
    if (stop || startedWorkers >= workers.size() || entryNanoseconds.load(std::memory_order_relaxed) < slowEntryNanoseconds
        || (lists.empty() && tasks.empty()))
        return;
    const size_t first = startedWorkers;
    const int more = int(std::min(startedWorkers, workers.size() - startedWorkers));
    startedWorkers += size_t(settings.pool->run(more, [self, first](int index) { work(self, first + size_t(index)); }));
}

size_t ReadAhead::Shared::chunkEntries() const
{
    const qint64 perEntry = entryNanoseconds.load(std::memory_order_relaxed);
    if (perEntry <= 0)
        return maxChunkEntries;
    return std::clamp<size_t>(size_t(chunkNanoseconds / perEntry), minChunkEntries, maxChunkEntries);
}

// A running mean over the last few hundred entries, updated by each thread
// as it goes; a lost update now and then does not matter.
void ReadAhead::Shared::noteDescribed(size_t entries, qint64 nanoseconds)
{
    if (entries == 0)
        return;
    const qint64 perEntry = nanoseconds / qint64(entries);
    const qint64 mean = entryNanoseconds.load(std::memory_order_relaxed);
    const qint64 weight = std::min<qint64>(qint64(entries), 256);
    entryNanoseconds.store(mean == 0 ? perEntry : mean + (perEntry - mean) * weight / 512, std::memory_order_relaxed);
}

// The folder is described whole: in local, or in the node once it was split.
void ReadAhead::Shared::finishDescribing(const std::shared_ptr<Node> &node, WalkedFolder *local,
                                         std::vector<quint32> bigFiles)
{
    WalkedFolder &folder = local ? *local : node->folder;
    folder.sortIntoLists(&settings.exclusion, node->folderNode.get());
    std::vector<std::shared_ptr<Node>> children = stopped(*node) ? decltype(children){} : childrenOf(*node, folder);
    const size_t entries = folder.subfolders.size() + folder.files.size();
    const size_t bytes = bytesOf(folder);
    std::lock_guard lock(mutex);
    node->listed = true;
    if (node->dropped) {
        node->folder = {};
        return;
    }
    node->chargedEntries = entries;
    node->chargedBytes = bytes;
    aheadEntries += entries;
    aheadBytes += bytes;
    if (local)
        node->folder = std::move(*local);
    size_t added = children.size();
    for (const auto &child : children)
        lists.push(Task{child});
    node->children = std::move(children);
    node->bigFiles.clear();
    for (quint32 file : bigFiles) {
        tasks.push(Task{node, Task::Kind::Scan, file});
        ++node->scansLeft;
        ++added;
    }
    if (node->ready()) {
        node->markReady();
        if (awaited == node)
            walkWakes.notify_one();
    }
    // This worker takes one of them itself.
    if (added > 0)
        --added;
    wakeWorkers(added);
}

void ReadAhead::Shared::scan(const Task &task, WorkerTools &tools)
{
    Node &node = *task.node;
    WalkedEntry &entry = node.folder.entries[task.index];
    if (!stopped(node))
        entry.content = tools.filter->decideContent(entry, node.folder.cNameOf(entry), node.folder.fd->get(), stop);
    std::lock_guard lock(mutex);
    finishScan(task.node);
}

void ReadAhead::Shared::finishScan(const std::shared_ptr<Node> &node)
{
    if (--node->scansLeft > 0)
        return;
    if (node->dropped) {
        node->folder = {};
        return;
    }
    node->markReady();
    if (awaited == node)
        walkWakes.notify_one();
}

// The nodes of a listed folder's subfolders, made before the lock is taken.
std::vector<std::shared_ptr<ReadAhead::Node>> ReadAhead::Shared::childrenOf(const Node &node,
                                                                           const WalkedFolder &folder)
{
    std::vector<std::shared_ptr<Node>> children;
    if (!node.readsAhead || node.depth + 1 >= settings.maxDepth || !folder.fd)
        return children;
    children.reserve(folder.subfolders.size());
    for (size_t i = 0; i < folder.subfolders.size(); ++i) {
        auto child = std::make_shared<Node>();
        child->folderNode = FolderNode::child(node.folderNode, folder.nameOf(folder.subfolder(i)));
        child->parentFd = folder.fd;
        child->key = node.key;
        if (child->key.size() < keyLevels)
            child->key.push_back(uint32_t(i));
        child->seq = nextSeq++;
        child->depth = node.depth + 1;
        children.push_back(std::move(child));
    }
    return children;
}

void ReadAhead::Shared::freeLeftovers()
{
    if (!anyLeftovers.load(std::memory_order_relaxed))
        return;
    std::vector<Leftovers> batch;
    {
        std::lock_guard lock(leftoverMutex);
        batch.swap(leftovers);
        anyLeftovers = false;
    }
}

void ReadAhead::Shared::uncharge(Node &node)
{
    aheadEntries -= node.chargedEntries;
    aheadBytes -= node.chargedBytes;
    node.chargedEntries = 0;
    node.chargedBytes = 0;
}

ReadAhead::ReadAhead(Settings settings) : m_shared(std::make_shared<Shared>(std::move(settings)))
{
    const int count = std::max(1, m_shared->settings.workers);
    for (size_t i = 0; i < std::max(size_t(count), mostWorkers); ++i)
        m_shared->workers.push_back(std::make_unique<Shared::Worker>());
    const std::shared_ptr<Shared> shared = m_shared;
    std::lock_guard lock(m_shared->mutex);
    m_shared->startedWorkers =
        size_t(m_shared->settings.pool->run(count, [shared](int index) { Shared::work(shared, size_t(index)); }));
}

ReadAhead::~ReadAhead()
{
    {
        std::lock_guard lock(m_shared->leftoverMutex);
        m_shared->leftovers.push_back(std::move(m_leftovers));
        m_shared->anyLeftovers = true;
    }
    std::lock_guard lock(m_shared->mutex);
    m_shared->stop = true;
    m_shared->awaited.reset();
    for (auto &worker : m_shared->workers) {
        worker->idle = false;
        worker->wake.notify_one();
    }
}

std::shared_ptr<ReadAhead::Node> ReadAhead::start(FolderNode::Ptr folder)
{
    auto node = std::make_shared<Node>();
    node->folderNode = std::move(folder);
    std::lock_guard lock(m_shared->mutex);
    node->seq = m_shared->nextSeq++;
    m_shared->lists.push(Task{node});
    m_shared->wakeWorkers(1);
    return node;
}

std::shared_ptr<ReadAhead::Node> ReadAhead::request(FolderNode::Ptr folder, std::shared_ptr<FolderFd> parentFd)
{
    // An empty key goes before every other: the walk waits for it.
    auto node = std::make_shared<Node>();
    node->folderNode = std::move(folder);
    node->parentFd = std::move(parentFd);
    node->readsAhead = false;
    node->seq = m_shared->nextSeq++;
    return node;
}

bool ReadAhead::take(const std::shared_ptr<Node> &node, const std::function<bool()> &onName,
                     const std::function<bool()> &whileWaiting, WalkedFolder &folder,
                     std::vector<std::shared_ptr<Node>> &children)
{
    Shared &shared = *m_shared;
    int replayed = 0;
    // A folder read already is taken without the lock, which the workers
    // otherwise hold against the walk for every folder.
    if (!node->readyToTake.load(std::memory_order_acquire)) {
        std::unique_lock lock(shared.mutex);
        shared.awaited = node;
        if (!node->taken)
            shared.wakeWorkers(1);
        const auto giveUp = [&] {
            shared.awaited.reset();
            return false;
        };
        while (!node->ready()) {
            const int available = node->namesRead.load(std::memory_order_acquire);
            if (replayed < available) {
                lock.unlock();
                for (; replayed < available; ++replayed) {
                    if (!onName()) {
                        lock.lock();
                        return giveUp();
                    }
                }
                lock.lock();
                continue;
            }
            // The system clock's wait is the one ThreadSanitizer follows.
            shared.walkWakes.wait_until(lock, std::chrono::system_clock::now() + waitStep);
            if (!node->ready() && whileWaiting) {
                lock.unlock();
                const bool going = whileWaiting();
                lock.lock();
                if (!going)
                    return giveUp();
            }
        }
        shared.awaited.reset();
    }
    // The workers are done with a ready node; only this thread touches it now.
    node->consumed = true;
    shared.uncharge(*node);
    folder = std::move(node->folder);
    node->folder = {};
    children = std::move(node->children);
    node->children.clear();
    if (shared.heldBack && shared.belowCaps(2)) {
        std::lock_guard lock(shared.mutex);
        if (shared.heldBack.exchange(false))
            shared.wakeWorkers(shared.startedWorkers);
    }
    for (; replayed < folder.namesRead; ++replayed)
        if (!onName())
            return false;
    return true;
}

void ReadAhead::drop(const std::shared_ptr<Node> &node)
{
    std::lock_guard lock(m_shared->mutex);
    std::vector<std::shared_ptr<Node>> left{node};
    while (!left.empty()) {
        std::shared_ptr<Node> next = std::move(left.back());
        left.pop_back();
        next->dropped = true;
        if (!next->taken)
            next->parentFd.reset();
        if (next->listed && !next->consumed) {
            m_shared->uncharge(*next);
            for (auto &child : next->children)
                left.push_back(child);
            next->children.clear();
            if (next->scansLeft == 0)
                next->folder = {};
        }
    }
    m_shared->wakeWorkers(1);
}

void ReadAhead::dispose(WalkedFolder &&folder, std::vector<std::shared_ptr<Node>> &&children)
{
    m_leftoverCount += folder.entries.size() / 8 + 1 + children.size();
    m_leftovers.folders.push_back(std::move(folder));
    for (auto &child : children)
        m_leftovers.nodes.push_back(std::move(child));
    children.clear();
    if (m_leftoverCount >= leftoverBatch)
        handOverLeftovers();
}

void ReadAhead::dispose(std::shared_ptr<FolderFd> &&fd)
{
    if (!fd)
        return;
    m_leftovers.fds.push_back(std::move(fd));
    if (++m_leftoverCount >= leftoverBatch || m_leftovers.fds.size() >= leftoverFdBatch)
        handOverLeftovers();
}

void ReadAhead::handOverLeftovers()
{
    {
        std::lock_guard lock(m_shared->leftoverMutex);
        m_shared->leftovers.push_back(std::move(m_leftovers));
        m_shared->anyLeftovers = true;
    }
    m_leftovers = {};
    m_leftoverCount = 0;
    // Descriptors among them count against the open-file limit: a worker
    // asleep at a cap wakes to close them.
    std::lock_guard lock(m_shared->mutex);
    m_shared->wakeWorkers(1);
}

const FolderNode::Ptr &ReadAhead::folderOf(const Node &node)
{
    return node.folderNode;
}

const SearchCriteria *ReadAhead::judgedBy() const
{
    return m_shared->settings.criteria ? &*m_shared->settings.criteria : nullptr;
}

const QString *ReadAhead::decidedFor() const
{
    return m_shared->decidedFor.isEmpty() ? nullptr : &m_shared->decidedFor;
}

const std::shared_ptr<std::atomic<int>> &ReadAhead::heldFds() const
{
    return m_shared->heldFds;
}

int ReadAhead::defaultWorkers()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int count = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus)
                                                                      : int(std::thread::hardware_concurrency());
    // The reads are kernel work on shared locks: past eight threads they slow down.
    return std::clamp(count, 1, 8);
}
