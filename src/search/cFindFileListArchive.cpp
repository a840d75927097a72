// The archive content listing of cFindFile.
#include "search/cFindFile.h"

#include "archive/ArchiveKinds.h"
#include "archive/ArchiverLibrary.h"
#include "archive/ArchiverMessages.h"
#include "platform/DescriptorPath.h"
#include "util/FileOperation.h"
#include "platform/PathCodec.h"

namespace {

QString entryName(const ArchiveEntryInfo &info)
{
    return FileOperation::TrimAtNull(QString::fromUtf8(info.szFileName, sizeof info.szFileName));
}

void showMessage(const cFindFile::MessageFunction &messageBox, const QString &text)
{
    if (messageBox)
        messageBox(text, ArchiverMessages::ErrorCaption());
}

void reportEntry(cFindFile::Events &events, const ArchiverLibrary &library, HARC harc,
                 const ArchiveEntryInfo &info, QString &A, QString &E)
{
    QString create = FileOperation::FormatDateText(library.GetCreateTime(harc));
    QString write = FileOperation::FormatDateText(library.GetWriteTime(harc));
    QString access = FileOperation::FormatDateText(library.GetAccessTime(harc));
    QString name = entryName(info);
    QString size = QString::number(library.GetOriginalSize(harc, info));
    qint32 attribute = library.GetAttribute(harc);
    events.Find(name, A, size, create, write, access, attribute, E);
}

// The path the plugin opens: through the walk's open folder while A still
// names a file in it (a handler may have changed A), else A itself.
QByteArray pluginPath(const QString &A, const cFindFile::ArchiveFolder &folder)
{
    const QByteArray raw = platform::encodePath(A);
    if (!folder.fd || !A.startsWith(folder.path) || A.indexOf(u'/', folder.path.size()) >= 0)
        return raw;
    const int folderFd = folder.fd();
    if (folderFd < 0)
        return raw;
    const QByteArray throughFolder = platform::pathThroughDescriptor(folderFd, raw.mid(raw.lastIndexOf('/') + 1));
    return throughFolder.isEmpty() ? raw : throughFolder;
}

} // namespace

void cFindFile::ListArchive(quintptr hwnd, QString A, qint32 kinds, const ArchiveFolder &folder)
{
    // A and E go to the handlers by reference: what they hold afterwards
    // picks the archive and the archiver, and is reported with each entry.
    QString E = FileOperation::GetExtension(A);
    m_events.SearchPath(A, E);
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
    const HARC harc = library->OpenArchive(hwnd, pluginPath(A, folder), 0);
    if (harc == 0)
        return;
    ArchiveEntryInfo info{};
    for (int r = library->FindFirst(harc, "*.*", &info); r == 0; r = library->FindNext(harc, &info))
        reportEntry(m_events, *library, harc, info, A, E);
    library->CloseArchive(harc);
}
