/*
 * Walks a folder through raw getdents64 calls and turns its entries into records with Windows
 * attribute bits and file times. A listing is opened by path or below an open descriptor.
 * nextEntry then steps through the buffer that fillBuffer loads, and readEntry asks statx about
 * one name relative to the same descriptor. The descriptor outlives the reading, so folders below
 * can still be opened after the buffer is freed. The remaining functions manage the limit on open
 * files, which bounds how deep such a walk can go.
 */
#include "platform/DirListing.h"

#include "platform/LocalTime.h"
#include "platform/PosixFiles.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// O_DIRECTORY makes the open fail on anything but a folder, so a FIFO cannot block it.
constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int listingBufferSize = 32 * 1024;
static_assert(DirListing::unknownType == DT_UNKNOWN && DirListing::folderType == DT_DIR);

// The kernel's record of getdents64.
struct LinuxDirent64 {
    quint64 d_ino;
    qint64 d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// Whole ticks only: 1.5 s after 1970 adds 15,000,000 ticks to the 1970 offset, and 250 ns counts
// as 2 ticks.
qint64 fileTimeOf(const struct statx_timestamp &t)
{
    return (t.tv_sec + fileTimeSecondsBefore1970) * fileTimeTicksPerSecond + t.tv_nsec / 100;
}

qint32 typeAttributes(mode_t type)
{
    switch (type) {
    case S_IFDIR: return FileAttribute::Directory;
    case S_IFREG: return FileAttribute::Archive;
    case S_IFLNK: return FileAttribute::SymbolicLink;
    default: return FileAttribute::System; // devices, FIFOs, sockets
    }
}

// A type the listing could not tell (DT_UNKNOWN) falls to the default as well, and so ends up with
// the System attribute.
mode_t modeOfDirentType(unsigned char type)
{
    switch (type) {
    case DT_DIR: return S_IFDIR;
    case DT_REG: return S_IFREG;
    case DT_LNK: return S_IFLNK;
    default: return S_IFIFO;
    }
}

qint32 attributesOf(const struct statx &info, QByteArrayView name)
{
    const mode_t type = info.stx_mode & S_IFMT;
    qint32 bits = typeAttributes(type);
    if (name.startsWith('.'))
        bits |= FileAttribute::Hidden;
    // ReadOnly needs all three write bits clear: mode 0444 has it, 0464 does not. A link's own
    // mode says nothing about its target, so links are left out.
    if (type != S_IFLNK && (info.stx_mode & 0222) == 0)
        bits |= FileAttribute::ReadOnly;
    // The mask tells whether the file system reports this attribute at all; only then does the bit
    // count.
    if (info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_COMPRESSED)
        bits |= FileAttribute::Compressed;
    return bits;
}

void fillRecord(const struct statx &info, QByteArrayView name, DirEntryRecord &record)
{
    record.dwFileAttributes = attributesOf(info, name);
    record.ftLastAccessTime = fileTimeOf(info.stx_atime);
    record.ftLastWriteTime = fileTimeOf(info.stx_mtime);
    record.ftCreationTime = creationFileTime(info);
    record.fileSize = info.stx_size;
}

} // namespace

qint64 creationFileTime(const struct statx &info)
{
    // Without a birth time the change time is the nearest stand-in; some file
    // systems report one of 0, which means they keep none either.
    const bool hasBirth = (info.stx_mask & STATX_BTIME) && (info.stx_btime.tv_sec != 0 || info.stx_btime.tv_nsec != 0);
    return fileTimeOf(hasBirth ? info.stx_btime : info.stx_ctime);
}

// Only ENOENT gives false. After any other failure the entry is still reported, with a record
// built from its type.
bool readEntryAt(int folderFd, const char *name, unsigned char type, DirEntryRecord &record)
{
    struct statx info;
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT;
    const QByteArrayView nameView(name);
    if (::statx(folderFd, name, flags, mask, &info) == 0) {
        fillRecord(info, nameView, record);
        return true;
    }
    if (errno == ENOENT)
        return false;
    // Named but not readable (a folder without search permission): list it by
    // the kind the listing gave, with no times.
    fillRecordOfType(name, type, record);
    return true;
}

void fillRecordOfType(const char *name, unsigned char type, DirEntryRecord &record)
{
    struct statx bare = {};
    // Without the owner's write bit attributesOf would mark every such entry ReadOnly. The zeroed
    // times still pass through fileTimeOf, so they come out as the start of 1970, not as 0.
    bare.stx_mode = modeOfDirentType(type) | S_IWUSR;
    fillRecord(bare, QByteArrayView(name), record);
}

void raiseOpenFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Call it after raiseOpenFileLimit, since the count is cut to the soft limit in force: 4096 under
// a limit of 1024 aims at descriptor 1023.
void reserveDescriptors(int count)
{
    const long highest = std::min<long>(count, openFileLimit()) - 1;
    // O_PATH is enough for a descriptor that is only duplicated, and needs no read permission on
    // the folder.
    const UniqueFd root(::open("/", O_PATH | O_CLOEXEC));
    if (highest <= 2 || !root.valid())
        return;
    // A descriptor at the top grows the table, which stays grown once it is closed.
    const UniqueFd probe(::fcntl(root.get(), F_DUPFD_CLOEXEC, int(highest)));
}

long openFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1024;
    // The cap keeps the value within an int, which reserveDescriptors passes to fcntl.
    return long(std::min<rlim_t>(limit.rlim_cur, 1 << 30));
}

PathKind pathKind(const QByteArray &rawPath)
{
    const auto type = rawFileType(rawPath, FollowLinks::Yes);
    if (!type)
        return PathKind::Missing;
    return *type == S_IFDIR ? PathKind::Folder : PathKind::Other;
}

DirListing DirListing::openPath(const QByteArray &rawPath)
{
    // A failed open leaves an invalid descriptor: isOpen() is false and nextEntry gives an empty
    // name at once.
    return DirListing(::open(rawPath.constData(), folderOpenFlags));
}

DirListing DirListing::openChild(int parentFd, const QByteArray &rawName)
{
    return openChild(parentFd, rawName.constData());
}

DirListing DirListing::openChild(int parentFd, const char *rawName)
{
    // O_NOFOLLOW refuses an entry that is a link, even one put there after the listing was read,
    // so a walk cannot leave its tree or loop through links.
    return DirListing(::openat(parentFd, rawName, folderOpenFlags | O_NOFOLLOW));
}

DirListing::DirListing(DirListing &&other) noexcept
    : m_fd(std::move(other.m_fd)), m_ended(other.m_ended), m_buffer(std::move(other.m_buffer)),
      m_filled(other.m_filled), m_at(other.m_at)
{
}

// Swapping hands this listing's old descriptor to other, which closes it when it is destroyed.
DirListing &DirListing::operator=(DirListing &&other) noexcept
{
    std::swap(m_fd, other.m_fd);
    std::swap(m_ended, other.m_ended);
    std::swap(m_buffer, other.m_buffer);
    std::swap(m_filled, other.m_filled);
    std::swap(m_at, other.m_at);
    return *this;
}

// Loads the next batch of records. An error ends the listing just as its end does, and m_ended
// keeps later calls from asking the kernel again.
bool DirListing::fillBuffer()
{
    if (!m_fd.valid() || m_ended)
        return false;
    // Allocated at the first read, so a listing that is opened but not read costs no buffer.
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(listingBufferSize);
    long got;
    do {
        got = ::syscall(SYS_getdents64, m_fd.get(), m_buffer.get(), listingBufferSize);
    } while (got < 0 && errno == EINTR);
    m_at = 0;
    m_filled = got > 0 ? int(got) : 0;
    if (got <= 0) {
        closeListing();
        return false;
    }
    return true;
}

DirListing::RawEntry DirListing::nextEntry()
{
    if (m_at >= m_filled && !fillBuffer())
        return {};
    const auto *entry = reinterpret_cast<const LinuxDirent64 *>(m_buffer.get() + m_at);
    // Records vary in length with their names, so d_reclen, not the size of the struct, leads to
    // the next one. The returned name points into m_buffer, which the next refill overwrites.
    m_at += entry->d_reclen;
    const char *name = entry->d_name;
    return {QByteArrayView(name, qsizetype(std::strlen(name))), entry->d_type};
}

bool DirListing::readEntry(const RawEntry &entry, DirEntryRecord &record) const
{
    return readEntryAt(m_fd.get(), entry.name.data(), entry.type, record);
}

void DirListing::closeListing()
{
    m_ended = true;
    m_buffer.reset();
    m_filled = 0;
    m_at = 0;
}

// The buffer goes first, so nothing more is read here through a descriptor that now belongs to the
// caller.
int DirListing::releaseFd()
{
    closeListing();
    return m_fd.release();
}

} // namespace platform
