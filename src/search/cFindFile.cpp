#include "search/cFindFile.h"

#include <algorithm>
#include <cstdlib>

#include "platform/DirListing.h"
#include "search/NamePattern.h"
#include "platform/PathCodec.h"
#include "search/ReadAhead.h"
#include "search/ReportedEntry.h"
#include "search/WalkedFolder.h"
#include "util/FileOperation.h"
#include "search/SearchCriteria.h"

namespace {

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
    return testsNameAlone(criteria, containedText) && !NamePattern(criteria.NamePattern).matchesEverything();
}

} // namespace

// Where a folder about to be walked lies, so that it can be opened through its
// parent's descriptor rather than by a path that may pass PATH_MAX.
struct cFindFile::FolderLocation {
    QString announced; // the P its SearchPath gets
    QString path;      // the folder that rawPath, rawName and node stand for
    QByteArray rawPath;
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

// A folder of the walk with work left, from its SearchPath to its last
// archive. A folder whose last subfolder is being walked and that lists no
// archives has nothing left but a test of Cancel: it gives up its frame and
// the subfolder's frame counts it, so that a deep chain keeps one frame.
struct cFindFile::Frame {
    QString P; // the engine's folder text, which handlers may assign to
    QString readPath;
    QByteArray rawP;
    WalkedFolder folder;
    std::vector<std::shared_ptr<ReadAhead::Node>> children;
    const QString *decidedFor = nullptr;
    size_t level = 0;
    size_t nextSubfolder = 0;
    size_t nextFile = 0;
};

cFindFile::cFindFile(Events &events) : m_events(events)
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
    return ReadAhead::defaultWorkers();
}

void cFindFile::Search(quintptr hwnd, bool SearchSub, qint32 SearchArchive)
{
    // A fresh converter reads the time zone as it is at this search.
    m_localTime = platform::LocalTimeConverter();
    platform::raiseOpenFileLimit();
    m_keepOpenDepth = keepOpenDepth();
    m_kinds = SearchArchive;
    m_readKindsOnly = m_kindsOnly && m_contentCriteria && testsNameAlone(*m_contentCriteria, m_contentText);
    const int threads = ReadThreads();
    if (threads > 1) {
        ReadAhead::Settings settings;
        settings.workers = threads;
        settings.localTime = m_localTime;
        settings.maxDepth = m_keepOpenDepth;
        settings.criteria = m_contentCriteria;
        settings.containedText = m_contentText;
        settings.nameOnly = m_contentCriteria && decidesByNameAlone(*m_contentCriteria, m_contentText);
        settings.kindsOnly = m_readKindsOnly;
        m_readAhead = std::make_unique<ReadAhead>(std::move(settings));
    }

    Frames frames;
    Levels levels;
    FolderLocation top;
    top.announced = m_path;
    top.path = m_path;
    top.rawPath = platform::encodePath(top.path);
    if (m_readAhead)
        top.node = m_readAhead->start(top.path, top.rawPath);
    bool going = WalkFolder(frames, levels, top);
    while (going && !frames.empty()) {
        Frame &frame = frames.back();
        if (SearchSub && frame.nextSubfolder < frame.folder.subfolders.size()) {
            going = WalkFolder(frames, levels, SubfolderLocation(frames));
            continue;
        }
        if (SearchArchive >= 2 && frame.nextFile < frame.folder.files.size()) {
            const WalkedEntry &entry = frame.folder.files[frame.nextFile++];
            const size_t level = frame.level;
            ListArchive(hwnd, frame.P + entry.name, SearchArchive,
                        {[this, &levels, level] { return FolderFdOf(levels, level); }, frame.readPath});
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
    frame.P = location.announced;
    frame.level = levels.size();
    levels.emplace_back();
    QString noExtension;
    m_events.SearchPath(frame.P, noExtension);
    if (!ReadFolder(frame, levels, location))
        return false;
    frame.readPath = frame.P;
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

bool cFindFile::ReadFolder(Frame &frame, Levels &levels, const FolderLocation &location)
{
    Level &level = levels.back();
    const bool asAnnounced = frame.P == location.path;
    if (location.node && asAnnounced) {
        frame.rawP = location.rawPath;
        // Reopened by its path or through its parent once its descriptor is gone.
        if (location.rawName.isEmpty())
            level.rawPath = location.rawPath;
        else
            level.rawName = location.rawName;
        frame.decidedFor = m_readAhead->decidedFor();
        const bool going = m_readAhead->take(location.node, [this] { return YieldAndTestCancel(); }, frame.folder,
                                             frame.children);
        level.fd = std::move(frame.folder.fd);
        return going;
    }
    // A handler that changed P points the walk elsewhere: what was read
    // ahead for the announced path is dropped, and the new path is read.
    if (location.node)
        m_readAhead->drop(location.node);
    frame.rawP = asAnnounced ? location.rawPath : platform::encodePath(frame.P);
    const bool throughParent = asAnnounced && !location.rawName.isEmpty();
    if (throughParent)
        level.rawName = location.rawName;
    else
        level.rawPath = frame.rawP;
    const size_t parent = frame.level - 1;
    platform::DirListing listing = throughParent
        ? platform::DirListing::openChild(FolderFdOf(levels, parent), location.rawName)
        : platform::DirListing::openPath(frame.rawP);
    if (throughParent && parent + 1 >= size_t(m_keepOpenDepth))
        levels[parent].fd.reset();
    if (!listing.isOpen())
        return true;
    const EntryMaker maker(m_localTime);
    if (!readFolderInto(listing, frame.rawP, maker, frame.folder, [this] { return YieldAndTestCancel(); },
                        KindOnlyRule{nullptr, m_readKindsOnly}))
        return false;
    if (!frame.folder.subfolders.empty() || !frame.folder.files.empty())
        level.fd = std::make_shared<FolderFd>(listing.releaseFd(), m_readAhead ? m_readAhead->heldFds() : nullptr);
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
    ReportedEntry reported;
    reported.dirName = &frame.readPath;
    reported.folderFd = level.fd ? level.fd->get() : -1;
    reported.decidedFor = frame.decidedFor;
    for (WalkedEntry &entry : folders ? frame.folder.subfolders : frame.folder.files) {
        QString name = entry.name;
        QString size = entry.size;
        QString created = entry.created;
        QString updated = entry.updated;
        QString accessed = entry.accessed;
        QString inArchive;
        reported.entry = &entry;
        const ReportedEntry::Scope scope(reported);
        m_events.Find(name, frame.P, size, created, updated, accessed, entry.record.dwFileAttributes, inArchive);
        if (TestCancel())
            return false;
    }
    return true;
}

cFindFile::FolderLocation cFindFile::SubfolderLocation(Frames &frames)
{
    Frame &frame = frames.back();
    const size_t i = frame.nextSubfolder++;
    const WalkedEntry &entry = frame.folder.subfolders[i];
    FolderLocation location;
    location.announced = frame.P + entry.name + u'/';
    location.path = frame.P == frame.readPath ? location.announced : frame.readPath + entry.name + u'/';
    location.rawPath = frame.rawP + entry.rawName + '/';
    location.rawName = entry.rawName;
    if (i < frame.children.size())
        location.node = frame.children[i];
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
