#include "WalkedFolder.h"

#include <unistd.h>

#include "FileOperation.h"
#include "PathCodec.h"

namespace {

const QString folderSizeText = QStringLiteral("<Dir>");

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

FolderFd::FolderFd(int fd, std::shared_ptr<std::atomic<int>> held) : m_fd(fd), m_held(std::move(held))
{
    if (m_held)
        m_held->fetch_add(1, std::memory_order_relaxed);
}

FolderFd::~FolderFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_held)
        m_held->fetch_sub(1, std::memory_order_relaxed);
}

bool EntryMaker::make(int folderFd, const platform::DirListing::RawEntry &raw, const QByteArray &rawFolder,
                      WalkedEntry &entry) const
{
    platform::DirEntryRecord &record = entry.record;
    if (!platform::readEntryAt(folderFd, raw.name.data(), raw.type, record))
        return false;
    record.ftCreationTime = m_localTime.toLocal(record.ftCreationTime);
    record.ftLastWriteTime = m_localTime.toLocal(record.ftLastWriteTime);
    record.ftLastAccessTime = m_localTime.toLocal(record.ftLastAccessTime);
    entry.rawName = raw.name.toByteArray();
    entry.name = platform::decodeFileName(rawFolder, entry.rawName);
    const bool folder = record.dwFileAttributes & platform::FileAttribute::Directory;
    entry.size = folder ? folderSizeText : QString::number(record.fileSize);
    entry.created = dateText(record.ftCreationTime);
    entry.updated = dateText(record.ftLastWriteTime);
    entry.accessed = dateText(record.ftLastAccessTime);
    return true;
}
