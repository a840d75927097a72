// The archive content listing of cFindFile.
#include "search/cFindFile.h"

#include <cstring>

#include "archive/ArchiveKinds.h"
#include "search/ArchiveText.h"
#include "search/ArchiveTextAhead.h"
#include "search/ContainedText.h"
#include "search/WalkFrame.h"
#include "archive/ArchiverLibrary.h"
#include "archive/ArchiverMessages.h"
#include "platform/DescriptorPath.h"
#include "platform/PathCodec.h"
#include "search/WalkedFolder.h"
#include "util/FileOperation.h"

namespace {

// With no message function set the text is dropped; the listing of that archive ends the same way
// whether or not anything was shown.
void showMessage(const cFindFile::MessageFunction &messageBox, const QString &text)
{
    if (messageBox)
        messageBox(text, ArchiverMessages::ErrorCaption());
}

// The entry's name as the archiver wrote it: up to its first NUL.
QByteArrayView rawEntryName(const ArchiveEntryInfo &info)
{
    // A name that fills the whole array has no NUL, so the length is capped at the array's size.
    // The view points into info and changes with the next entry read there.
    return QByteArrayView(info.szFileName, qsizetype(::strnlen(info.szFileName, sizeof info.szFileName)));
}

// The entry borrows the archive node and the extension by pointer, so both must outlive the
// handler's call. Its content verdict is left unset here; decidedEntry fills it in.
FoundEntry listedEntry(const ArchiveEntryReader::ListedEntry &listed, const FolderNode *archive,
                       const QString &extension)
{
    FoundEntry entry;
    entry.folder = archive;
    entry.created = listed.created;
    entry.written = listed.written;
    entry.accessed = listed.accessed;
    entry.rawName = listed.rawName;
    entry.size = listed.size;
    entry.attributes = listed.attributes;
    entry.archiveKind = &extension;
    return entry;
}

// The handle's current entry; its name stays in info.
ArchiveEntryReader::ListedEntry handleEntry(const ArchiverLibrary &library, HARC harc, const ArchiveEntryInfo &info)
{
    const QByteArrayView name = rawEntryName(info);
    // fromRawData copies nothing: the entry has to be reported before FindNext writes the next
    // name over the same bytes.
    return {QByteArray::fromRawData(name.data(), name.size()),
            library.GetOriginalSize(harc, info),
            library.GetCreateTime(harc),
            library.GetWriteTime(harc),
            library.GetAccessTime(harc),
            library.GetAttribute(harc)};
}

// A and E are the caller's own strings, so what a handler assigns to them carries over to the
// entries that follow. The other texts are made anew for each entry and changes to them are lost.
void reportEntry(cFindFile::Events &events, const FoundEntry &entry, QString &A, QString &E)
{
    QString create = FileOperation::FormatDateText(entry.created);
    QString write = FileOperation::FormatDateText(entry.written);
    QString access = FileOperation::FormatDateText(entry.accessed);
    QString name = QString::fromUtf8(entry.rawName);
    QString size = QString::number(entry.size);
    qint32 attribute = entry.attributes;
    events.Find(name, A, size, create, write, access, attribute, E);
}

// The path the plugin opens: through the walk's open folder, else the path
// itself (which may pass PATH_MAX).
QByteArray pluginPath(const QByteArray &rawPath, const QByteArray &rawName, const cFindFile::ArchiveFolder &folder)
{
    // -1 stands both for a folder without an opener and for one that failed to open; either way
    // the full path is used.
    const int folderFd = folder.fd ? folder.fd() : -1;
    if (folderFd < 0)
        return rawPath;
    const QByteArray throughFolder = platform::pathThroughDescriptor(folderFd, rawName);
    return throughFolder.isEmpty() ? rawPath : throughFolder;
}

} // namespace

// place is the entry's zero-based position in the archive. With holding {0, 2}, places 0 and 2
// pass and place 1 fails. The verdict carries a pointer to the text it was made for.
FoundEntry cFindFile::decidedEntry(FoundEntry entry, const std::unordered_set<quint64> &holding, quint64 place) const
{
    entry.decidedFor = &m_contentText;
    entry.content = holding.contains(place) ? FoundEntry::Verdict::Passes : FoundEntry::Verdict::Fails;
    return entry;
}

// Announces the file first, then drops out unless its kind is searched and its library is loaded
// and idle. The entries come either from the pass that looked for the contained text or from an
// archiver handle, and both number them alike.
void cFindFile::ListArchive(quintptr hwnd, Frame &frame, size_t fileIndex, qint32 kinds, const ArchiveFolder &folder)
{
    const QByteArray rawName = frame.folder.nameOf(frame.folder.file(fileIndex)).toByteArray();
    // A and E go to the text handlers by reference: what they hold afterwards
    // picks the archive and the archiver, and is reported with each entry.
    QString A;
    QString E;
    if (m_events) {
        A = frame.P + platform::decodeFileName(frame.rawP, rawName);
        E = FileOperation::GetExtension(A);
        m_events->SearchPath(A, E);
    } else {
        E = FileOperation::GetExtension(platform::shownFileName(rawName));
        m_entryEvents->SearchPath({frame.folderNode.get(), rawName, &E});
    }
    // Looked up only after the event, since a text handler may have changed E and with it the
    // archiver chosen.
    const ArchiveKind::Row *row = ArchiveKind::rowForExtension(E);
    if (!row || !(kinds & row->kind))
        return;
    const QString dllName = QString::fromLatin1(row->dll.fileName);
    const ArchiverLibrary *library = m_archivers.library(row->dll);
    if (!library) {
        showMessage(m_messageBox, ArchiverMessages::MissingForListing(dllName));
        return;
    }
    if (library->GetRunning() != 0) {
        showMessage(m_messageBox, ArchiverMessages::Busy(dllName));
        return;
    }
    // Through the walk's open folder while A still names a file in it (a
    // handler may have changed A), else A itself.
    const bool unchanged = !m_events || (A.startsWith(folder.path) && A.indexOf(u'/', folder.path.size()) < 0);
    const QByteArray rawPath = m_events ? platform::encodePath(A) : folder.node->rawPath() + rawName;
    // With folder.path "/a/", "/a/b.zip" counts as unchanged and is opened as "b.zip" through the
    // folder, while "/a/c/b.zip" has a further slash and is opened by its full path.
    const QByteArray opened = unchanged ? pluginPath(rawPath, rawPath.mid(rawPath.lastIndexOf('/') + 1), folder)
                                        : rawPath;
    // Held here until the listing ends, because the entries carry only a raw pointer to it. Text
    // events get no node.
    const FolderNode::Ptr archive = m_events
        ? FolderNode::Ptr()
        : FolderNode::child(frame.folderNode, rawName, FolderNode::Kind::Archive);
    // No value means the entries go out undecided; an empty set means that each of them fails.
    std::optional<std::unordered_set<quint64>> holding;
    if (!m_events && ReadsArchiveTexts()) {
        std::optional<ArchiveText::Found> found = ArchiveEntriesHolding(frame, fileIndex, opened, row->dll);
        if (!found) // stopped while it was read
            return;
        holding = std::move(found->holding);
        // Listed in the same pass: the entries the handle would give, without
        // reading the archive once more here.
        if (found->listing) {
            // The index serves as the place, counted in the order in which the entries were
            // listed.
            for (quint64 place = 0; place < found->listing->size(); ++place)
                m_entryEvents->Find(
                    decidedEntry(listedEntry((*found->listing)[place], archive.get(), E), *holding, place));
            return;
        }
    }
    const HARC harc = library->OpenArchive(hwnd, opened, 0);
    if (harc == 0)
        return;
    ArchiveEntryInfo info{};
    quint64 place = 0;
    // Any result but 0 ends the loop. place advances with each FindNext, so the third entry has
    // place 2; skipping an entry without counting it would shift the verdicts onto the wrong ones.
    for (int r = library->FindFirst(harc, "*.*", &info); r == 0; r = library->FindNext(harc, &info), ++place) {
        FoundEntry entry = listedEntry(handleEntry(*library, harc, info), archive.get(), E);
        if (holding)
            entry = decidedEntry(entry, *holding, place);
        if (m_events)
            reportEntry(*m_events, entry, A, E);
        else
            m_entryEvents->Find(entry);
    }
    library->CloseArchive(harc);
}

// Only for the number events: a text handler may point the listing at
// another archive than the one read ahead.
bool cFindFile::ReadsArchiveTexts() const
{
    // The criteria are tested for presence before they are read, and an empty text leaves nothing
    // to look for.
    return m_entryEvents && m_contentCriteria && m_contentCriteria->ArchiveContents && !m_contentText.isEmpty();
}

// Needs m_contentCriteria to be set. It prepares either the workers or a matcher for this thread;
// if the workers don't start, neither is left and ArchiveEntriesHolding makes the matcher when
// first needed.
void cFindFile::StartArchiveTexts(int threads)
{
    if (threads <= 1 || !m_pool) {
        m_archiveContained = std::make_unique<ContainedText>(m_contentText, m_contentCriteria->Matching);
        return;
    }
    ArchiveTextAhead::Settings settings;
    settings.text = m_contentText;
    settings.matching = m_contentCriteria->Matching;
    settings.namePattern = m_contentCriteria->NamePattern;
    // Borrowed: m_pool is declared before m_archiveTextAhead and so is destroyed after it.
    settings.pool = m_pool.get();
    settings.workers = threads;
    m_archiveTextAhead = std::make_unique<ArchiveTextAhead>(std::move(settings));
    if (!m_archiveTextAhead->isRunning())
        m_archiveTextAhead.reset(); // the listing reads them itself
}

// The archives of a kind searched among the frame's files up to upToFile.
void cFindFile::QueueArchiveTexts(Frame &frame, size_t upToFile)
{
    const size_t end = std::min(upToFile, frame.folder.files.size());
    // One slot per file, at the file's own index; a slot left null tells ArchiveEntriesHolding
    // that nothing was queued for it.
    if (frame.archiveTexts.size() < frame.folder.files.size())
        frame.archiveTexts.resize(frame.folder.files.size());
    QByteArray rawFolder;
    // The position is kept in the frame, so a later call goes on where the last one stopped: from
    // 10, a call with 25 looks at files 10 to 24 and queues none twice.
    for (; frame.queuedUpTo < end; ++frame.queuedUpTo) {
        const QByteArrayView rawName = frame.folder.nameOf(frame.folder.file(frame.queuedUpTo));
        const ArchiveKind::Row *row =
            ArchiveKind::rowForExtension(FileOperation::GetExtension(platform::shownFileName(rawName)));
        if (!row || !(m_kinds & row->kind))
            continue;
        // Built at the first archive found, so a folder without any never pays for its path.
        if (rawFolder.isEmpty())
            rawFolder = frame.folderNode->rawPath();
        frame.archiveTexts[frame.queuedUpTo] = m_archiveTextAhead->add(rawFolder + rawName.toByteArray(), row->dll);
    }
}

// No value means that the search was stopped while waiting or reading; ListArchive then reports
// nothing from the archive.
std::optional<ArchiveText::Found> cFindFile::ArchiveEntriesHolding(Frame &frame, size_t fileIndex,
                                                                  const QByteArray &rawPath, const ArchiverDll &dll)
{
    // The exchange empties the slot, so a queued reading is taken only once.
    if (m_archiveTextAhead && fileIndex < frame.archiveTexts.size() && frame.archiveTexts[fileIndex])
        return m_archiveTextAhead->take(std::exchange(frame.archiveTexts[fileIndex], nullptr),
                                        [this] { return WaitAndTestCancel(); });
    if (!m_archiveContained)
        m_archiveContained = std::make_unique<ContainedText>(m_contentText, m_contentCriteria->Matching);
    const ArchiveEntryReader *reader = m_archivers.reader(dll);
    // An empty Found rather than no value: the lack of a reader must not look like a stop.
    if (!reader)
        return ArchiveText::Found();
    const NamePattern names(m_contentCriteria->NamePattern, m_contentCriteria->Matching.nameFolding());
    ArchiveText::Reading reading;
    // Holds names by reference, which therefore has to live until the reading below returns.
    reading.wanted = [&names](const QString &name) { return names.matches(name); };
    // Inverted, because WaitAndTestCancel returns false when the walk is to end.
    reading.stop = [this] { return !WaitAndTestCancel(); };
    return ArchiveText::entriesAndListing(*m_archiveContained, *reader, rawPath, reading);
}
