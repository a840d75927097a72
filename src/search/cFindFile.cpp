#include "search/cFindFile.h"

#include "platform/DirListing.h"
#include "util/FileOperation.h"
#include "platform/PathCodec.h"
#include "search/SearchCriteria.h"

namespace {

const QString folderSizeText = QStringLiteral("<Dir>");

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

bool isDotEntry(QByteArrayView name)
{
    return name == "." || name == "..";
}

// "yyyy/mm/dd hh:nn:ss" of a local file time, to the nearest second.
QString dateText(qint64 localFileTime)
{
    constexpr qint64 half = platform::fileTimeTicksPerSecond / 2;
    qint64 seconds = (localFileTime + half) / platform::fileTimeTicksPerSecond;
    if ((localFileTime + half) % platform::fileTimeTicksPerSecond < 0)
        --seconds;
    return FileOperation::FormatDateText(seconds - platform::fileTimeSecondsBefore1970);
}

} // namespace

struct cFindFile::FolderEntry {
    platform::DirEntryRecord record;
    QString name;
    QByteArray rawName; // kept for folders only, to open them relative to their parent
};

// Where a folder about to be walked lies, so that it can be opened through its
// parent's descriptor rather than by a path that may pass PATH_MAX.
struct cFindFile::FolderLocation {
    QString path;
    QByteArray rawPath;
    int parentFd = -1;
    QByteArray rawName;
};

cFindFile::cFindFile(Events &events) : m_events(events)
{
}

void cFindFile::setPath(const QString &strNewPath)
{
    const QString t = trimmedOfSpaces(strNewPath);
    m_path = t.endsWith(u'/') ? t : t + u'/';
}

void cFindFile::Search(quintptr hwnd, bool SearchSub, qint32 SearchArchive)
{
    // A fresh converter reads the time zone as it is at this search.
    m_localTime = platform::LocalTimeConverter();
    platform::raiseOpenFileLimit();
    QString P = m_path;
    FolderLocation top;
    top.path = P;
    top.rawPath = platform::encodePath(P);
    WalkFolder(hwnd, P, SearchSub, SearchArchive, top);
}

void cFindFile::WalkFolder(quintptr hwnd, QString &P, bool sub, qint32 kinds, const FolderLocation &location)
{
    FolderList subfolders;
    FolderList files;
    QString noExtension;
    m_events.SearchPath(P, noExtension);

    // A handler that changed P points the walk elsewhere: open that path.
    const bool asAnnounced = P == location.path;
    const QByteArray rawP = asAnnounced ? location.rawPath : platform::encodePath(P);
    platform::DirListing listing = asAnnounced && location.parentFd >= 0
        ? platform::DirListing::openChild(location.parentFd, location.rawName)
        : platform::DirListing::openPath(rawP);
    if (listing.isOpen() && !ReadFolder(listing, rawP, subfolders, files))
        return;
    listing.closeListing();
    const QString readPath = P;

    if (kinds & ArchiveKind::Plain) {
        if (!ReportEntries(P, subfolders, true) || !ReportEntries(P, files, false))
            return;
    }
    if (sub && !WalkSubfolders(hwnd, P, readPath, listing.fd(), rawP, subfolders, kinds))
        return;
    if (kinds < 2)
        return;
    ListArchives(hwnd, P, {listing.fd(), readPath}, files, kinds);
}

bool cFindFile::ReadFolder(platform::DirListing &listing, const QByteArray &rawP, FolderList &subfolders,
                           FolderList &files)
{
    QByteArray rawName; // reused: it only detaches when a name is kept
    for (auto entry = listing.nextEntry(); !entry.name.isEmpty(); entry = listing.nextEntry()) {
        if (isDotEntry(entry.name))
            continue;
        FolderEntry item;
        if (listing.readEntry(entry, item.record)) {
            platform::DirEntryRecord &record = item.record;
            record.ftCreationTime = m_localTime.toLocal(record.ftCreationTime);
            record.ftLastWriteTime = m_localTime.toLocal(record.ftLastWriteTime);
            record.ftLastAccessTime = m_localTime.toLocal(record.ftLastAccessTime);
            rawName.resize(0);
            rawName.append(entry.name);
            item.name = platform::decodeFileName(rawP, rawName);
            if (record.dwFileAttributes & platform::FileAttribute::Directory) {
                item.rawName = rawName;
                subfolders.push_back(std::move(item));
            } else {
                files.push_back(std::move(item));
            }
        }
        if (!YieldAndTestCancel())
            return false;
    }
    return true;
}

bool cFindFile::YieldAndTestCancel()
{
    if (m_yield)
        m_yield();
    return !m_cancel;
}

bool cFindFile::ReportEntries(QString &P, FolderList &entries, bool folders)
{
    for (FolderEntry &entry : entries) {
        const platform::DirEntryRecord &record = entry.record;
        QString name = entry.name;
        QString size = folders ? folderSizeText : QString::number(record.fileSize);
        QString created = dateText(record.ftCreationTime);
        QString updated = dateText(record.ftLastWriteTime);
        QString accessed = dateText(record.ftLastAccessTime);
        QString inArchive;
        m_events.Find(name, P, size, created, updated, accessed, entry.record.dwFileAttributes, inArchive);
        if (m_cancel)
            return false;
    }
    return true;
}

bool cFindFile::WalkSubfolders(quintptr hwnd, QString &P, const QString &readPath, int folderFd,
                               const QByteArray &rawP, FolderList &subfolders, qint32 kinds)
{
    for (const FolderEntry &entry : subfolders) {
        QString childP = P + entry.name + u'/';
        FolderLocation location;
        location.path = P == readPath ? childP : readPath + entry.name + u'/';
        location.rawPath = rawP + entry.rawName + '/';
        location.parentFd = folderFd;
        location.rawName = entry.rawName;
        WalkFolder(hwnd, childP, true, kinds, location);
        if (m_cancel)
            return false;
    }
    return true;
}

bool cFindFile::ListArchives(quintptr hwnd, const QString &P, const ArchiveFolder &folder, const FolderList &files,
                             qint32 kinds)
{
    for (const FolderEntry &entry : files) {
        ListArchive(hwnd, P + entry.name, kinds, folder);
        if (m_cancel)
            return false;
    }
    return true;
}
