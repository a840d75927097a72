/*
 * Describes the entries of a listed folder and sorts them for the walk. EntryMaker::make fills one
 * entry whose name and type are set, from its listed kind where the rule allows and otherwise from
 * the file system. sortIntoLists must come after it, since it tells folders from files by the
 * attributes make fills. Its lists hold positions in entries, so entries must not be reordered
 * afterwards.
 */
#include "search/WalkedFolder.h"

#include <QStringDecoder>

#include <unistd.h>

#include "platform/PathCodec.h"
#include "search/FolderExclusion.h"
#include "search/FolderNode.h"
#include "search/NamePattern.h"

namespace {

// A local file time (100-ns ticks since 1601) as wall-clock seconds since
// 1970, to the nearest second.
qint64 wallSeconds(qint64 localFileTime)
{
    // Half a second added before the floor rounds to the nearest: 1.4 s gives floor(1.9) = 1, 1.5
    // s gives 2.
    constexpr qint64 half = platform::fileTimeTicksPerSecond / 2;
    return platform::floorDiv(localFileTime + half, platform::fileTimeTicksPerSecond)
        - platform::fileTimeSecondsBefore1970;
}

void fill(WalkedEntry &entry, const platform::DirEntryRecord &record)
{
    entry.attributes = record.dwFileAttributes;
    entry.size = record.fileSize;
}

} // namespace

FolderFd::FolderFd(int fd, std::shared_ptr<std::atomic<int>> held) : m_fd(fd), m_held(std::move(held))
{
    if (m_held)
        m_held->fetch_add(1, std::memory_order_relaxed);
}

FolderFd::~FolderFd()
{
    // Closed before it is uncounted, so that the lower count does not promise a place still taken.
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_held)
        m_held->fetch_sub(1, std::memory_order_relaxed);
}

void WalkedFolder::sortIntoLists(const FolderExclusion *exclusion, const FolderNode *folder)
{
    subfolders.clear();
    files.clear();
    const bool excluding = exclusion && folder && !exclusion->isEmpty();
    const QByteArray rawFolder = excluding && exclusion->needsPath() ? folder->rawPath() : QByteArray();
    for (size_t i = 0; i < entries.size(); ++i) {
        const WalkedEntry &entry = entries[i];
        if (entry.gone)
            continue;
        if (!entry.isFolder())
            files.push_back(quint32(i));
        else if (!excluding || !exclusion->excludes(cNameOf(entry), rawFolder))
            subfolders.push_back(quint32(i));
    }
}

void decodeShownName(QByteArrayView rawName, QString &name)
{
    // One UTF-16 unit per byte is enough for valid UTF-8: "aé" is three bytes but two units, and
    // the spare one is cut off at the end.
    name.resize(rawName.size());
    QChar *out = name.data();
    qsizetype ascii = 0;
    for (; ascii < rawName.size() && static_cast<unsigned char>(rawName[ascii]) < 0x80; ++ascii)
        out[ascii] = QChar(char16_t(rawName[ascii]));
    if (ascii == rawName.size())
        return;
    if (!rawName.isValidUtf8()) {
        name = platform::shownFileName(rawName);
        return;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QChar *end = utf8.appendToBuffer(out + ascii, rawName.sliced(ascii));
    name.truncate(end - name.constData());
}

bool EntryMaker::make(int folderFd, const WalkedFolder &folder, WalkedEntry &entry, const KindOnlyRule &kindOnly,
                      QString &name) const
{
    const char *rawName = folder.cNameOf(entry);
    platform::DirEntryRecord record;
    if (entry.type != platform::DirListing::unknownType) {
        // Entries of unknown kind never get here, as only the file system can tell whether they
        // are folders.
        bool byKind = kindOnly.everyEntry;
        if (!byKind && kindOnly.failingNames) {
            // A failing name already decides the entry, so its size and times are not asked for
            // and the verdict is kept in cheapTests.
            decodeShownName(folder.nameOf(entry), name);
            byKind = !kindOnly.failingNames->matches(name);
            if (byKind)
                entry.cheapTests = WalkedEntry::Verdict::Fails;
        }
        if (byKind) {
            platform::fillRecordOfType(rawName, entry.type, record);
            fill(entry, record);
            return true;
        }
    }
    if (!platform::readEntryAt(folderFd, rawName, entry.type, record))
        return false;
    fill(entry, record);
    entry.written = wallSeconds(m_localTime.toLocal(record.ftLastWriteTime));
    entry.created = wallSeconds(m_localTime.toLocal(record.ftCreationTime));
    entry.accessed = wallSeconds(m_localTime.toLocal(record.ftLastAccessTime));
    entry.described = true;
    return true;
}
