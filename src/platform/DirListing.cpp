#include "platform/DirListing.h"

#include "platform/LocalTime.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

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
    if (type != S_IFLNK && (info.stx_mode & 0222) == 0)
        bits |= FileAttribute::ReadOnly;
    if (info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_COMPRESSED)
        bits |= FileAttribute::Compressed;
    return bits;
}

void fillRecord(const struct statx &info, QByteArrayView name, DirEntryRecord &record)
{
    record.dwFileAttributes = attributesOf(info, name);
    record.ftLastAccessTime = fileTimeOf(info.stx_atime);
    record.ftLastWriteTime = fileTimeOf(info.stx_mtime);
    // Without a birth time the change time is the nearest stand-in.
    record.ftCreationTime = fileTimeOf((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime);
    record.fileSize = info.stx_size;
}

} // namespace

void raiseOpenFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

PathKind pathKind(const QByteArray &rawPath)
{
    struct stat info;
    if (::stat(rawPath.constData(), &info) != 0)
        return PathKind::Missing;
    return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

DirListing::DirListing(int fd) : m_fd(fd)
{
    if (m_fd < 0)
        return;
    // The stream owns a duplicate so that m_fd outlives closeListing().
    const int streamFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    m_dir = streamFd >= 0 ? ::fdopendir(streamFd) : nullptr;
    if (!m_dir) {
        if (streamFd >= 0)
            ::close(streamFd);
        ::close(m_fd);
        m_fd = -1;
    }
}

DirListing DirListing::openPath(const QByteArray &rawPath)
{
    return DirListing(::open(rawPath.constData(), folderOpenFlags));
}

DirListing DirListing::openChild(int parentFd, const QByteArray &rawName)
{
    return DirListing(::openat(parentFd, rawName.constData(), folderOpenFlags | O_NOFOLLOW));
}

DirListing::DirListing(DirListing &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_dir(std::exchange(other.m_dir, nullptr))
{
}

DirListing &DirListing::operator=(DirListing &&other) noexcept
{
    std::swap(m_fd, other.m_fd);
    std::swap(m_dir, other.m_dir);
    return *this;
}

DirListing::~DirListing()
{
    closeListing();
    if (m_fd >= 0)
        ::close(m_fd);
}

DirListing::RawEntry DirListing::nextEntry()
{
    if (!m_dir)
        return {};
    const struct dirent *entry = ::readdir(m_dir);
    if (!entry)
        return {};
    return {QByteArrayView(entry->d_name), entry->d_type};
}

bool DirListing::readEntry(const RawEntry &entry, DirEntryRecord &record) const
{
    struct statx info;
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT;
    if (::statx(m_fd, entry.name.data(), flags, mask, &info) == 0) {
        fillRecord(info, entry.name, record);
        return true;
    }
    if (errno == ENOENT)
        return false;
    // Named but not readable (a folder without search permission): list it by
    // the kind the listing gave, with no times.
    struct statx bare = {};
    bare.stx_mode = modeOfDirentType(entry.type) | S_IWUSR;
    fillRecord(bare, entry.name, record);
    return true;
}

void DirListing::closeListing()
{
    if (m_dir)
        ::closedir(m_dir);
    m_dir = nullptr;
}

} // namespace platform
