// The archive content listing of cFindFile.
#include "search/cFindFile.h"

#include <cstring>

#include "archive/ArchiveKinds.h"
#include "archive/ArchiverLibrary.h"
#include "archive/ArchiverMessages.h"
#include "platform/DescriptorPath.h"
#include "platform/PathCodec.h"
#include "search/WalkedFolder.h"
#include "util/FileOperation.h"

namespace {

void showMessage(const cFindFile::MessageFunction &messageBox, const QString &text)
{
    if (messageBox)
        messageBox(text, ArchiverMessages::ErrorCaption());
}

// The entry's name as the archiver wrote it: up to its first NUL.
QByteArrayView rawEntryName(const ArchiveEntryInfo &info)
{
    return QByteArrayView(info.szFileName, qsizetype(::strnlen(info.szFileName, sizeof info.szFileName)));
}

FoundEntry archiveEntry(const ArchiverLibrary &library, HARC harc, const ArchiveEntryInfo &info,
                        const FolderNode *archive, const QString &extension)
{
    FoundEntry entry;
    entry.folder = archive;
    entry.created = library.GetCreateTime(harc);
    entry.written = library.GetWriteTime(harc);
    entry.accessed = library.GetAccessTime(harc);
    entry.rawName = rawEntryName(info);
    entry.size = library.GetOriginalSize(harc, info);
    entry.attributes = library.GetAttribute(harc);
    entry.archiveKind = &extension;
    return entry;
}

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
    const int folderFd = folder.fd ? folder.fd() : -1;
    if (folderFd < 0)
        return rawPath;
    const QByteArray throughFolder = platform::pathThroughDescriptor(folderFd, rawName);
    return throughFolder.isEmpty() ? rawPath : throughFolder;
}

} // namespace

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
    const ArchiveKind::Row *row = ArchiveKind::rowForExtension(E);
    if (!row || !(kinds & row->kind))
        return;
    const QString dllName = QString::fromLatin1(row->dll.fileName);
    const auto library = ArchiverLibrary::find(row->dll);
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
    const QByteArray opened = unchanged ? pluginPath(rawPath, rawPath.mid(rawPath.lastIndexOf('/') + 1), folder)
                                        : rawPath;
    const HARC harc = library->OpenArchive(hwnd, opened, 0);
    if (harc == 0)
        return;
    const FolderNode::Ptr archive = m_events
        ? FolderNode::Ptr()
        : FolderNode::child(frame.folderNode, rawName, FolderNode::Kind::Archive);
    ArchiveEntryInfo info{};
    for (int r = library->FindFirst(harc, "*.*", &info); r == 0; r = library->FindNext(harc, &info)) {
        const FoundEntry entry = archiveEntry(*library, harc, info, archive.get(), E);
        if (m_events)
            reportEntry(*m_events, entry, A, E);
        else
            m_entryEvents->Find(entry);
    }
    library->CloseArchive(harc);
}
