#include "search/ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>

#include <sched.h>

#include "search/NamePattern.h"
#include "search/ResultFilter.h"

namespace {

// Caps on the work done ahead of the walk.
constexpr size_t aheadEntryCap = 32 * 1024;
constexpr size_t aheadByteCap = 24 * 1024 * 1024;
// Files larger than this are read as tasks of their own, so that a worker
// does not hold up the rest of their folder's files.
constexpr quint64 inlineScanLimit = 256 * 1024;
// Keys are the child indices from the top; past this many levels folders
// compare by the order they were found in, which is nearly the walk's.
constexpr size_t keyLevels = 32;
// Entries, nodes and descriptors the walk hands back to be freed at a time.
constexpr size_t leftoverBatch = 1024;
constexpr size_t leftoverFdBatch = 64;

size_t bytesOf(const WalkedFolder &folder)
{
    size_t bytes = sizeof folder;
    for (const auto *list : {&folder.subfolders, &folder.files})
        for (const WalkedEntry &entry : *list)
            bytes += sizeof entry + 3 * size_t(entry.rawName.size()) + 4 * 64;
    return bytes;
}

int descriptorCap()
{
    return int(std::clamp<long>(platform::openFileLimit() / 4, 16, 2048));
}

} // namespace

struct ReadAhead::Node {
    QString path;
    QByteArray rawPath;
    QByteArray rawName;
    std::shared_ptr<FolderFd> parentFd; // until the folder is opened
    std::vector<uint32_t> key;
    quint64 seq = 0;
    int depth = 0;
    std::atomic<int> namesRead{0};
    std::atomic<bool> dropped{false};
    // Set once listed and scanned: the walk then takes it without the lock.
    std::atomic<bool> readyToTake{false};

    // Guarded by Shared::mutex.
    bool taken = false;
    bool listed = false;
    bool consumed = false; // by the walk's thread, which alone reads it
    int scansLeft = 0;
    size_t chargedEntries = 0;
    size_t chargedBytes = 0;
    WalkedFolder folder;
    std::vector<std::shared_ptr<Node>> children;

    bool ready() const { return listed && scansLeft == 0; }
    void markReady() { readyToTake.store(true, std::memory_order_release); }
};

namespace {

struct Task {
    std::shared_ptr<ReadAhead::Node> node;
    int file = -1; // a file's contained-text decision; -1 lists the folder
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
            return a.file > b.file;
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
    // A worker decides small files' contained text here with its filter and
    // goes on with one of the tasks made; the walk's thread gives no filter,
    // and every file becomes a task.
    void finishListing(const std::shared_ptr<Node> &node, WalkedFolder folder, const ResultFilter *workerFilter,
                       bool byWorker = true);
    void finishScan(const std::shared_ptr<Node> &node);
    void uncharge(Node &node);
    std::vector<std::shared_ptr<Node>> childrenOf(const Node &node, const WalkedFolder &folder);
    void freeLeftovers();
    static void work(const std::shared_ptr<Shared> &shared, size_t index);
    void list(const std::shared_ptr<Node> &node, const ResultFilter *filter, const KindOnlyRule &kindOnly);
    template <typename AfterEach>
    WalkedFolder read(Node &node, const KindOnlyRule &kindOnly, AfterEach afterEach);
    void scan(const Task &task, const ResultFilter &filter);

    const Settings settings;
    const EntryMaker maker;
    QString decidedFor;
    std::mutex mutex;
    Queue lists;
    Queue scans;
    std::shared_ptr<Node> awaited;
    std::condition_variable walkWakes;
    std::vector<std::unique_ptr<Worker>> workers;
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
    while (!scans.empty() && scans.top().node->dropped) {
        finishScan(scans.top().node);
        scans.pop();
    }
    const bool listsAllowed = listAllowed();
    if (!scans.empty() && (!listsAllowed || !Later()(scans.top(), lists.top()))) {
        Task task = scans.top();
        scans.pop();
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
    std::optional<ResultFilter> filter;
    if (shared->settings.criteria && !shared->decidedFor.isEmpty())
        filter.emplace(*shared->settings.criteria, shared->decidedFor);
    const KindOnlyReading reading(shared->settings);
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
        if (shared->listAllowed() || !shared->scans.empty())
            shared->wakeWorkers(1);
        lock.unlock();
        if (task->file < 0)
            shared->list(task->node, filter ? &*filter : nullptr, reading.rule);
        else
            shared->scan(*task, *filter);
        task.reset();
        shared->freeLeftovers();
        lock.lock();
    }
    // The walk's last leftovers, handed over as it stopped us.
    lock.unlock();
    shared->freeLeftovers();
}

template <typename AfterEach>
WalkedFolder ReadAhead::Shared::read(Node &node, const KindOnlyRule &kindOnly, AfterEach afterEach)
{
    WalkedFolder folder;
    platform::DirListing listing = node.parentFd
        ? platform::DirListing::openChild(node.parentFd->get(), node.rawName.constData())
        : platform::DirListing::openPath(node.rawPath);
    node.parentFd.reset();
    if (!listing.isOpen())
        return folder;
    readFolderInto(listing, node.rawPath, maker, folder, [&] { return afterEach(folder); }, kindOnly);
    if (!folder.subfolders.empty() || !folder.files.empty())
        folder.fd = std::make_shared<FolderFd>(listing.releaseFd(), heldFds);
    return folder;
}

void ReadAhead::Shared::list(const std::shared_ptr<Node> &node, const ResultFilter *filter,
                             const KindOnlyRule &kindOnly)
{
    WalkedFolder folder;
    if (!node->dropped && !stop)
        folder = read(*node, kindOnly, [&](const WalkedFolder &sofar) {
            node->namesRead.store(sofar.namesRead, std::memory_order_release);
            return !stop.load(std::memory_order_relaxed) && !node->dropped.load(std::memory_order_relaxed);
        });
    finishListing(node, std::move(folder), filter);
}

void ReadAhead::Shared::scan(const Task &task, const ResultFilter &filter)
{
    Node &node = *task.node;
    WalkedEntry &entry = node.folder.files[size_t(task.file)];
    if (!node.dropped)
        entry.content = filter.decideContent(entry, node.path, node.folder.fd->get(), stop);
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
    if (node.depth + 1 >= settings.maxDepth || !folder.fd)
        return children;
    children.reserve(folder.subfolders.size());
    for (size_t i = 0; i < folder.subfolders.size(); ++i) {
        const WalkedEntry &entry = folder.subfolders[i];
        auto child = std::make_shared<Node>();
        child->path = node.path + entry.name + u'/';
        child->rawPath = node.rawPath + entry.rawName + '/';
        child->rawName = entry.rawName;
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

void ReadAhead::Shared::finishListing(const std::shared_ptr<Node> &node, WalkedFolder folder,
                                      const ResultFilter *workerFilter, bool byWorker)
{
    std::vector<int> bigFiles;
    if (!decidedFor.isEmpty() && folder.fd) {
        for (size_t i = 0; i < folder.files.size() && !node->dropped && !stop; ++i) {
            WalkedEntry &entry = folder.files[i];
            if (!workerFilter || entry.record.fileSize > inlineScanLimit)
                bigFiles.push_back(int(i));
            else
                entry.content = workerFilter->decideContent(entry, node->path, folder.fd->get(), stop);
        }
    }
    std::vector<std::shared_ptr<Node>> children = node->dropped ? decltype(children){} : childrenOf(*node, folder);
    const size_t entries = folder.subfolders.size() + folder.files.size();
    const size_t bytes = bytesOf(folder);
    std::lock_guard lock(mutex);
    node->listed = true;
    node->namesRead.store(folder.namesRead, std::memory_order_release);
    if (node->dropped)
        return;
    node->chargedEntries = entries;
    node->chargedBytes = bytes;
    aheadEntries += entries;
    aheadBytes += bytes;
    node->folder = std::move(folder);
    size_t added = children.size();
    for (const auto &child : children)
        lists.push(Task{child});
    node->children = std::move(children);
    for (int file : bigFiles) {
        scans.push(Task{node, file});
        ++node->scansLeft;
        ++added;
    }
    if (node->ready()) {
        node->markReady();
        if (awaited == node)
            walkWakes.notify_one();
    }
    // A worker takes one of them itself.
    if (byWorker && added > 0)
        --added;
    wakeWorkers(added);
}

void ReadAhead::Shared::uncharge(Node &node)
{
    aheadEntries -= node.chargedEntries;
    aheadBytes -= node.chargedBytes;
    node.chargedEntries = 0;
    node.chargedBytes = 0;
}

ReadAhead::KindOnlyReading::KindOnlyReading(const Settings &settings)
{
    if (settings.criteria && settings.nameOnly)
        names.emplace(settings.criteria->NamePattern, settings.criteria->Matching.nameFolding());
    rule = {names ? &*names : nullptr, settings.kindsOnly};
}

ReadAhead::ReadAhead(Settings settings)
    : m_shared(std::make_shared<Shared>(std::move(settings))), m_reading(m_shared->settings)
{
    const int count = std::max(1, m_shared->settings.workers);
    for (int i = 0; i < count; ++i)
        m_shared->workers.push_back(std::make_unique<Shared::Worker>());
    for (int i = 0; i < count; ++i)
        std::thread(Shared::work, m_shared, size_t(i)).detach();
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

std::shared_ptr<ReadAhead::Node> ReadAhead::start(const QString &path, const QByteArray &rawPath)
{
    auto node = std::make_shared<Node>();
    node->path = path;
    node->rawPath = rawPath;
    std::lock_guard lock(m_shared->mutex);
    node->seq = m_shared->nextSeq++;
    m_shared->lists.push(Task{node});
    m_shared->wakeWorkers(1);
    return node;
}

bool ReadAhead::take(const std::shared_ptr<Node> &node, const std::function<bool()> &onName, WalkedFolder &folder,
                     std::vector<std::shared_ptr<Node>> &children)
{
    Shared &shared = *m_shared;
    int replayed = 0;
    // A folder read already is taken without the lock, which the workers
    // otherwise hold against the walk for every folder.
    if (!node->readyToTake.load(std::memory_order_acquire)) {
        std::unique_lock lock(shared.mutex);
        if (!node->taken && !node->dropped) {
            // No worker has it yet: reading it here beats waking one and
            // waiting. Its files' contents are left to the workers, so that
            // the walk keeps yielding.
            node->taken = true;
            lock.unlock();
            bool going = true;
            WalkedFolder read = shared.read(*node, m_reading.rule, [&](const WalkedFolder &) {
                ++replayed;
                going = onName();
                return going;
            });
            shared.finishListing(node, std::move(read), nullptr, false);
            if (!going)
                return false;
            lock.lock();
        }
        shared.awaited = node;
        if (!node->taken)
            shared.wakeWorkers(1);
        while (!node->ready()) {
            const int available = node->namesRead.load(std::memory_order_acquire);
            if (replayed < available) {
                lock.unlock();
                for (; replayed < available; ++replayed) {
                    if (!onName()) {
                        lock.lock();
                        shared.awaited.reset();
                        return false;
                    }
                }
                lock.lock();
                continue;
            }
            // The system clock's wait is the one ThreadSanitizer follows.
            shared.walkWakes.wait_until(lock, std::chrono::system_clock::now() + std::chrono::milliseconds(1));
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
            shared.wakeWorkers(shared.workers.size());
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
    m_leftoverCount += folder.subfolders.size() + folder.files.size() + children.size();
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

const QString &ReadAhead::pathOf(const Node &node)
{
    return node.path;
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
