/*
 * Builds the entries of a folder walk and owns the descriptors they are read through. The name is
 * decoded first because the kind-only rule may test it; then the record is either filled from the
 * listed type or read from the file system and given its texts.
 */
#include "search/WalkedFolder.h"

#include <unistd.h>

#include "util/FileOperation.h"
#include "search/NamePattern.h"
#include "platform/PathCodec.h"

namespace {

// A local file time to the nearest second.
qint64 nearestSecond(qint64 localFileTime)
{
    // Adding half a second before flooring rounds to nearest: 1.4 s gives 1, 1.5 s gives 2.
    constexpr qint64 half = platform::fileTimeTicksPerSecond / 2;
    return platform::floorDiv(localFileTime + half, platform::fileTimeTicksPerSecond);
}

// "yyyy/mm/dd hh:nn:ss" of a count of seconds since 1601.
QString dateText(qint64 seconds)
{
    return FileOperation::FormatDateText(seconds - platform::fileTimeSecondsBefore1970);
}

} // namespace

FolderFd::FolderFd(int fd, std::shared_ptr<std::atomic<int>> held) : m_fd(fd), m_held(std::move(held))
{
    // Relaxed order is enough, as the counter guards no other data. Without a counter nothing is
    // tallied.
    if (m_held)
        m_held->fetch_add(1, std::memory_order_relaxed);
}

FolderFd::~FolderFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Mirrors the constructor, which counts a negative descriptor too, so this must not depend on
    // the close above.
    if (m_held)
        m_held->fetch_sub(1, std::memory_order_relaxed);
}

bool EntryMaker::make(int folderFd, const platform::DirListing::RawEntry &raw, const QByteArray &rawFolder,
                      WalkedEntry &entry, const KindOnlyRule &kindOnly) const
{
    platform::DirEntryRecord &record = entry.record;
    entry.rawName = raw.name.toByteArray();
    entry.name = platform::decodeFileName(rawFolder, entry.rawName);
    // An unknown type skips this shortcut even under everyEntry, since without a read the entry
    // could not be sorted into folders or files.
    if (raw.typeKnown()
        && (kindOnly.everyEntry || (kindOnly.failingNames && !kindOnly.failingNames->matches(entry.name)))) {
        platform::fillRecordOfType(raw.name.data(), raw.type, record);
        if (record.dwFileAttributes & FileAttribute::Directory)
            entry.size = FileOperation::FolderSizeText();
        return true;
    }
    // An entry can vanish between listing and reading. Its names are already set by then, so the
    // caller must discard it on false.
    if (!platform::readEntryAt(folderFd, raw.name.data(), raw.type, record))
        return false;
    describe(entry);
    return true;
}

void EntryMaker::describe(WalkedEntry &entry) const
{
    platform::DirEntryRecord &record = entry.record;
    // The times are converted in place, so a second call on the same entry would shift them twice.
    record.ftCreationTime = m_localTime.toLocal(record.ftCreationTime);
    record.ftLastWriteTime = m_localTime.toLocal(record.ftLastWriteTime);
    record.ftLastAccessTime = m_localTime.toLocal(record.ftLastAccessTime);
    const bool folder = record.dwFileAttributes & FileAttribute::Directory;
    entry.size = folder ? FileOperation::FolderSizeText() : QString::number(record.fileSize);
    // Times of the same second share one text: one allocation less, often two.
    const qint64 written = nearestSecond(record.ftLastWriteTime);
    const qint64 created = nearestSecond(record.ftCreationTime);
    const qint64 accessed = nearestSecond(record.ftLastAccessTime);
    entry.updated = dateText(written);
    entry.created = created == written ? entry.updated : dateText(created);
    // With written 10, created 7 and accessed 7, the created text is reused and only two are
    // formatted.
    entry.accessed = accessed == written ? entry.updated : accessed == created ? entry.created : dateText(accessed);
}
