#include "search/cFindFile.h"

#include <algorithm>
#include <cstdlib>

#include "platform/DirListing.h"
#include "platform/PathCodec.h"
#include "archive/ArchiveKinds.h"
#include "search/ArchiveText.h"
#include "search/ArchiveTextAhead.h"
#include "search/WalkFrame.h"
#include "search/ContainedText.h"
#include "search/NamePattern.h"
#include "search/ReadAhead.h"
#include "search/SearchCriteria.h"
#include "search/WalkedFolder.h"
#include "search/WorkerPool.h"
#include "util/FileOperation.h"

namespace {

// Archives whose texts workers read ahead of the one listed: enough to keep
// them all busy on a folder of small archives.
constexpr size_t archiveTextsAhead = 64;

QString trimmedOfSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.sliced(first, last - first);
}

// Folders this deep and deeper give up their descriptor while their
// subfolders are walked and open it again when it is needed, so that a
// deep tree stays within the open-file limit.
int keepOpenDepth()
{
    return int(std::clamp<long>(platform::openFileLimit() / 8, 8, 256));
}

// Whether the result filter tests nothing but the name.
bool testsNameAlone(const SearchCriteria &criteria, const QString &containedText)
{
    // A mode past the last of its enum applies no condition, as None does.
    const auto applies = [](auto mode, auto last) { return qint32(mode) >= 1 && qint32(mode) <= qint32(last); };
    return containedText.isEmpty() && !applies(criteria.SizeMode, SizeCondition::AtLeast)
        && !applies(criteria.DateKind, DateField::Accessed)
        && !applies(criteria.AttributeMode, AttributeCondition::NotAny);
}

// Whether only the name can fail an entry, as the result filter tests it.
bool decidesByNameAlone(const SearchCriteria &criteria, const QString &containedText)
{
    return testsNameAlone(criteria, containedText)
        && !NamePattern(criteria.NamePattern, criteria.Matching.nameFolding()).matchesEverything();
}

} // namespace

// Where a folder about to be walked lies, so that it can be opened through its
// parent's descriptor rather than by a path that may pass PATH_MAX.
struct cFindFile::FolderLocation {
    QString announced; // the P its SearchPath gets (text events)
    QString path;      // the folder that folderNode stands for (text events)
    FolderNode::Ptr folderNode;
    QByteArray rawName; // within the folder on top of the walk; empty for the top
    std::shared_ptr<ReadAhead::Node> node; // when it is being read ahead
};

// Every folder from the top down to the one being walked: how to open it
// again, and its descriptor while it is kept open.
struct cFindFile::Level {
    QByteArray rawName; // within the level above, or
    QByteArray rawPath; // for a folder opened by its path
    std::shared_ptr<FolderFd> fd;
};

cFindFile::cFindFile(Events &events) : m_events(&events)
{
}

cFindFile::cFindFile(EntryEvents &events) : m_entryEvents(&events)
{
}

cFindFile::~cFindFile() = default;

void cFindFile::setPath(const QString &strNewPath)
{
    const QString t = trimmedOfSpaces(strNewPath);
    m_path = t.endsWith(u'/') ? t : t + u'/';
}

void cFindFile::setContentTest(const SearchCriteria &criteria, const QString &containedText)
{
    m_contentCriteria = criteria;
    m_contentText = containedText;
}

int cFindFile::ReadThreads() const
{
    if (m_readThreads > 0)
        return m_readThreads;
    if (const char *text = std::getenv("VEMO_WALK_THREADS")) {
        const int threads = std::atoi(text);
        if (threads > 0)
            return std::min(threads, 64);
    }
    // Two at least: with workers reading, a folder that never answers holds
    // one of them and the walk stays stoppable.
    return std::max(2, ReadAhead::defaultWorkers());
}

void cFindFile::PrepareProcess()
{
    // The read-ahead's descriptors (up to 2048), the walk's open levels (up
    // to 256), those waiting to be closed and the program's own.
    constexpr int walkDescriptors = 4096;
    platform::raiseOpenFileLimit();
    platform::reserveDescriptors(walkDescriptors);
}

void cFindFile::Search(quintptr hwnd, bool SearchSub, qint32 SearchArchive)
{
    // A fresh converter reads the time zone as it is at this search.
    m_localTime = platform::LocalTimeConverter();
    PrepareProcess();
    m_keepOpenDepth = keepOpenDepth();
    m_kinds = SearchArchive;
    m_archivers.clear();
    m_readKindsOnly = m_kindsOnly && m_contentCriteria && testsNameAlone(*m_contentCriteria, m_contentText);
    const bool nameOnly = m_contentCriteria && decidesByNameAlone(*m_contentCriteria, m_contentText);
    m_failingNames.reset();
    if (nameOnly)
        m_failingNames.emplace(m_contentCriteria->NamePattern, m_contentCriteria->Matching.nameFolding());
    const int threads = ReadThreads();
    if (threads > 1) {
        if (!m_pool)
            m_pool = std::make_unique<WorkerPool>();
        ReadAhead::Settings settings;
        settings.workers = threads;
        settings.pool = m_pool.get();
        settings.localTime = m_localTime;
        settings.criteria = m_contentCriteria;
        settings.containedText = m_contentText;
        settings.nameOnly = nameOnly;
        settings.kindsOnly = m_readKindsOnly;
        settings.exclusion = m_exclusion;
        m_readAhead = std::make_unique<ReadAhead>(std::move(settings));
    }
    if (SearchArchive >= 2 && ReadsArchiveTexts())
        StartArchiveTexts(threads);

    Frames frames;
    Levels levels;
    FolderLocation top;
    top.announced = m_path;
    top.path = m_path;
    top.folderNode = FolderNode::top(platform::encodePath(m_path), m_path);
    if (m_readAhead)
        top.node = m_readAhead->start(top.folderNode);
    bool going = WalkFolder(frames, levels, top);
    while (going && !frames.empty()) {
        Frame &frame = frames.back();
        if (SearchSub && frame.nextSubfolder < frame.folder.subfolders.size()) {
            going = WalkFolder(frames, levels, SubfolderLocation(frames));
            continue;
        }
        if (SearchArchive >= 2 && frame.nextFile < frame.folder.files.size()) {
            const size_t file = frame.nextFile++;
            const size_t level = frame.level;
            if (m_archiveTextAhead)
                QueueArchiveTexts(frame, file + archiveTextsAhead);
            ListArchive(hwnd, frame, file, SearchArchive,
                        {[this, &levels, level] { return FolderFdOf(levels, level); }, frame.folderNode.get(),
                         frame.readPath});
            going = !TestCancel();
            continue;
        }
        // The walk of a folder is over: the folder above tests Cancel, and so
        // does each above it that had nothing left but that.
        const size_t level = frame.level;
        PopFrame(frames);
        const size_t parentLevel = frames.empty() ? 0 : frames.back().level;
        PopLevels(levels, frames.empty() ? 0 : parentLevel + 1);
        if (level == 0)
            continue;
        if (m_cancel) {
            m_cancelTests += level; // the first test stops, the rest are on the way out
            EndReadAhead(frames, levels);
            return;
        }
        m_cancelTests += level - parentLevel;
    }
    // Every level still open tests Cancel once more on its way out.
    if (!going && !frames.empty())
        m_cancelTests += frames.back().level;
    EndReadAhead(frames, levels);
}

// What a stopped walk still holds is freed by the workers too, or the stop
// waits on their heaps' locks.
void cFindFile::EndReadAhead(Frames &frames, Levels &levels)
{
    m_archiveTextAhead.reset();
    m_archiveContained.reset();
    m_archivers.clear();
    if (!m_readAhead)
        return;
    while (!frames.empty())
        PopFrame(frames);
    PopLevels(levels, 0);
    m_readAhead.reset();
}

// Announces, reads and reports one folder, leaving its frame on top for its
// subfolders and archives; false when Cancel stopped the walk.
bool cFindFile::WalkFolder(Frames &frames, Levels &levels, const FolderLocation &location)
{
    frames.emplace_back();
    Frame &frame = frames.back();
    frame.folderNode = location.folderNode;
    frame.P = location.announced;
    frame.level = levels.size();
    levels.emplace_back();
    AnnounceFolder(frame);
    if (!ReadFolder(frame, levels, location))
        return false;
    frame.readPath = frame.P;
    if (m_events)
        frame.rawP = frame.folderNode->rawPath();
    if ((m_kinds & ArchiveKind::Plain) && !(ReportEntries(frame, levels.back(), true) && ReportEntries(frame, levels.back(), false)))
        return false;
    // Subfolders read ahead are open already: the descriptor is no longer needed.
    if (frame.children.size() == frame.folder.subfolders.size()) {
        if (m_readAhead)
            m_readAhead->dispose(std::move(levels.back().fd));
        levels.back().fd.reset();
    }
    return true;
}

void cFindFile::AnnounceFolder(Frame &frame)
{
    if (m_events) {
        QString noExtension;
        m_events->SearchPath(frame.P, noExtension);
    } else {
        m_entryEvents->SearchPath({frame.folderNode.get(), {}, nullptr});
    }
}

bool cFindFile::ReadFolder(Frame &frame, Levels &levels, const FolderLocation &location)
{
    Level &level = levels.back();
    // A handler that changed P points the walk elsewhere: what was read
    // ahead for the announced path is dropped, and the new path is read.
    const bool asAnnounced = !m_events || frame.P == location.path;
    if (!asAnnounced) {
        if (location.node)
            m_readAhead->drop(location.node);
        level.rawPath = platform::encodePath(frame.P);
        frame.folderNode = FolderNode::top(level.rawPath, frame.P);
    } else if (location.rawName.isEmpty()) {
        level.rawPath = frame.folderNode->rawName();
    } else {
        level.rawName = location.rawName;
    }
    const bool throughParent = level.rawPath.isEmpty();
    if (!m_readAhead)
        return ReadFolderHere(frame, levels, location);

    std::shared_ptr<ReadAhead::Node> node = asAnnounced ? location.node : nullptr;
    if (!node) {
        std::shared_ptr<FolderFd> parentFd;
        if (throughParent) {
            const size_t parent = frame.level - 1;
            if (FolderFdOf(levels, parent) >= 0)
                parentFd = levels[parent].fd;
            if (parent + 1 >= size_t(m_keepOpenDepth))
                m_readAhead->dispose(std::move(levels[parent].fd));
        }
        // A folder that cannot be reached reads as one that cannot be listed.
        if (throughParent && !parentFd)
            return true;
        node = m_readAhead->request(frame.folderNode, std::move(parentFd));
    }
    frame.judgedBy = m_readAhead->judgedBy();
    frame.decidedFor = m_readAhead->decidedFor();
    const bool going = m_readAhead->take(
        node, [this] { return YieldAndTestCancel(); }, [this] { return WaitAndTestCancel(); }, frame.folder,
        frame.children);
    levels.back().fd = std::move(frame.folder.fd);
    return going;
}

// The walk on one thread: each entry is read, described and yielded for in turn.
bool cFindFile::ReadFolderHere(Frame &frame, Levels &levels, const FolderLocation &location)
{
    Level &level = levels.back();
    const bool throughParent = level.rawPath.isEmpty();
    const size_t parent = frame.level - 1;
    platform::DirListing listing = throughParent
        ? platform::DirListing::openChild(FolderFdOf(levels, parent), location.rawName)
        : platform::DirListing::openPath(level.rawPath);
    if (throughParent && parent + 1 >= size_t(m_keepOpenDepth))
        levels[parent].fd.reset();
    if (!listing.isOpen())
        return true;
    const EntryMaker maker(m_localTime);
    const KindOnlyRule rule{m_failingNames ? &*m_failingNames : nullptr, m_readKindsOnly};
    QString name;
    WalkedFolder &folder = frame.folder;
    const bool going = readNamesInto(listing, folder, [&] {
        WalkedEntry &entry = folder.entries.back();
        entry.gone = !maker.make(listing.fd(), folder, entry, rule, name);
        return YieldAndTestCancel();
    });
    if (!going)
        return false;
    folder.sortIntoLists(&m_exclusion, frame.folderNode.get());
    if (!folder.subfolders.empty() || !folder.files.empty())
        level.fd = std::make_shared<FolderFd>(listing.releaseFd(), nullptr);
    return true;
}

// The descriptor of a level's folder, opened again when it was given up:
// through the nearest folder above it that is still open, name by name.
int cFindFile::FolderFdOf(Levels &levels, size_t index)
{
    if (levels[index].fd)
        return levels[index].fd->get();
    const auto held = m_readAhead ? m_readAhead->heldFds() : nullptr;
    size_t at = index;
    while (at > 0 && !levels[at].fd && levels[at].rawPath.isEmpty())
        --at;
    std::shared_ptr<FolderFd> current = levels[at].fd;
    if (!current) {
        platform::DirListing listing = platform::DirListing::openPath(levels[at].rawPath);
        if (!listing.isOpen())
            return -1;
        current = std::make_shared<FolderFd>(listing.releaseFd(), held);
    }
    while (at < index) {
        platform::DirListing listing = platform::DirListing::openChild(current->get(), levels[++at].rawName);
        if (!listing.isOpen())
            return -1;
        current = std::make_shared<FolderFd>(listing.releaseFd(), held);
    }
    levels[index].fd = current;
    return current->get();
}

bool cFindFile::ReportEntries(Frame &frame, const Level &level, bool folders)
{
    FoundEntry found;
    found.folder = frame.folderNode.get();
    found.folderFd = level.fd ? level.fd->get() : -1;
    found.judgedBy = frame.judgedBy;
    found.decidedFor = frame.decidedFor;
    for (quint32 index : folders ? frame.folder.subfolders : frame.folder.files) {
        WalkedEntry &entry = frame.folder.entries[index];
        found.rawName = frame.folder.nameOf(entry);
        found.size = entry.size;
        found.created = entry.created;
        found.written = entry.written;
        found.accessed = entry.accessed;
        found.attributes = entry.attributes;
        found.described = entry.described;
        found.cheapTests = entry.cheapTests;
        found.content = entry.content;
        ReportEntry(frame, found, entry.attributes);
        if (TestCancel())
            return false;
    }
    return true;
}

void cFindFile::ReportEntry(Frame &frame, FoundEntry &found, qint32 &attributes)
{
    if (m_entryEvents) {
        m_entryEvents->Find(found);
        return;
    }
    QString name = FoundEntryTexts::nameText(found, frame.rawP);
    QString size = FoundEntryTexts::sizeText(found);
    QString created = FoundEntryTexts::dateText(found, found.created);
    QString updated = FoundEntryTexts::dateText(found, found.written);
    QString accessed = FoundEntryTexts::dateText(found, found.accessed);
    QString inArchive;
    m_events->Find(name, frame.P, size, created, updated, accessed, attributes, inArchive);
}

cFindFile::FolderLocation cFindFile::SubfolderLocation(Frames &frames)
{
    Frame &frame = frames.back();
    const size_t i = frame.nextSubfolder++;
    FolderLocation location;
    location.rawName = frame.folder.nameOf(frame.folder.subfolder(i)).toByteArray();
    if (i < frame.children.size())
        location.node = frame.children[i];
    location.folderNode = location.node ? ReadAhead::folderOf(*location.node)
                                        : FolderNode::child(frame.folderNode, location.rawName);
    if (m_events) {
        const QString name = platform::decodeFileName(frame.rawP, location.rawName);
        location.announced = frame.P + name + u'/';
        location.path = frame.P == frame.readPath ? location.announced : frame.readPath + name + u'/';
    }
    if (i + 1 == frame.folder.subfolders.size()
        && (!(m_kinds & ArchiveKind::AllArchives) || frame.folder.files.empty()))
        PopFrame(frames);
    return location;
}

void cFindFile::PopFrame(Frames &frames)
{
    Frame &frame = frames.back();
    if (m_readAhead)
        m_readAhead->dispose(std::move(frame.folder), std::move(frame.children));
    frames.pop_back();
}

void cFindFile::PopLevels(Levels &levels, size_t count)
{
    if (m_readAhead)
        for (size_t i = count; i < levels.size(); ++i)
            m_readAhead->dispose(std::move(levels[i].fd));
    levels.resize(count);
}

bool cFindFile::YieldAndTestCancel()
{
    if (m_yield)
        m_yield();
    return !TestCancel();
}

bool cFindFile::WaitAndTestCancel()
{
    if (m_waitYield)
        m_waitYield();
    return !m_cancel;
}
