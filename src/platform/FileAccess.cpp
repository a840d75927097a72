/*
 * Opens regular files and reads them through a descriptor. The open functions differ in how much
 * they check beforehand and whether they follow links; most end in openChecked, which verifies the
 * opened file itself and takes its size. That size then bounds readUpTo, while read goes on to the
 * real end.
 */
#include "platform/FileAccess.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/HeldFolders.h"
#include "platform/PathCodec.h"

namespace platform {
namespace {

// Linux moves at most this much in one read call.
constexpr qint64 maxReadChunk = 0x7ffff000;

// Links are followed here, so a link to a regular file passes.
bool isRegularEntry(int folderFd, const char *rawPath)
{
    struct stat info;
    return ::fstatat(folderFd, rawPath, &info, 0) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// May give fewer bytes than asked for before the end, so callers loop until 0. A request for 3 GiB
// gets at most 2,147,479,552 bytes in one call.
qint64 RegularFile::read(char *buffer, qint64 maxBytes)
{
    if (maxBytes <= 0)
        return 0;
    for (;;) {
        const ssize_t got = ::read(m_descriptor.get(), buffer, size_t(qMin(maxBytes, maxReadChunk)));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -1;
    }
}

// With a size of 10,000, a limit of 4,096 reads 4,096 bytes and a limit of 20,000 reads 10,000,
// even if the file has grown. Reading starts at the current position, and a negative limit gives
// an empty array.
std::optional<QByteArray> RegularFile::readUpTo(qint64 maxBytes)
{
    const qint64 wanted = qBound<qint64>(0, maxBytes, m_size);
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 done = 0;
    while (done < wanted) {
        const qint64 got = read(bytes.data() + done, wanted - done);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // shrunk since it was opened
        done += got;
    }
    // Drops the tail that was never filled, since the array was allocated uninitialized.
    bytes.truncate(done);
    return bytes;
}

// fstat refuses whatever the path turned into after it was looked at.
std::optional<RegularFile> RegularFile::openChecked(int folderFd, const char *rawPath, int extraFlags)
{
    // O_NONBLOCK: should the path turn into a FIFO after the check, opening
    // it still returns at once, and fstat below refuses it.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags;
    UniqueFd descriptor(::openat(folderFd, rawPath, flags));
    if (!descriptor.valid())
        return std::nullopt;
    struct stat info;
    if (::fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return RegularFile(std::move(descriptor), qint64(info.st_size));
}

std::optional<RegularFile> openRegularFile(const QString &path)
{
    const QByteArray rawPath = encodePath(path);
    if (std::optional<HeldPath> held = heldFolderOf(rawPath)) {
        // Nothing on the way is followed: not the folder's own name, no link inside.
        QByteArrayList parts = held->inner.split('/');
        // For "a/b.txt" the leaf is "b.txt" and only "a" is left to walk. An inner path that is
        // empty or ends in "/" gives an empty leaf, refused below.
        const QByteArray leaf = parts.takeLast();
        const UniqueFd folder = openFolderBelow(held->folder.get(), parts);
        if (!folder.valid() || leaf.isEmpty() || leaf == "." || leaf == "..")
            return std::nullopt;
        return RegularFile::openChecked(folder.get(), leaf.constData(), O_NOFOLLOW);
    }
    // Checked before opening, because merely opening a device can have effects.
    if (!isRegularEntry(AT_FDCWD, rawPath.constData()))
        return std::nullopt;
    return RegularFile::openChecked(AT_FDCWD, rawPath.constData(), 0);
}

std::optional<RegularFile> openListedRegularFile(const QString &path)
{
    return RegularFile::openChecked(AT_FDCWD, encodePath(path).constData(), O_NOFOLLOW);
}

// A listed plain file with a known size skips both checks. With the default size of -1 it goes
// through openChecked instead, which takes the size from fstat.
std::optional<RegularFile> openRegularFileAt(int folderFd, const char *rawName, bool listedPlain, qint64 listedSize)
{
    if (listedPlain && listedSize >= 0) {
        UniqueFd descriptor(::openat(folderFd, rawName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
        if (!descriptor.valid())
            return std::nullopt;
        return RegularFile(std::move(descriptor), listedSize);
    }
    if (!listedPlain && !isRegularEntry(folderFd, rawName))
        return std::nullopt;
    return RegularFile::openChecked(folderFd, rawName, listedPlain ? O_NOFOLLOW : 0);
}

bool isHiddenName(QStringView nameOrPath)
{
    // Without a slash the index is -1, so the whole name is tested. "/a/.b" is hidden, but
    // "/a/.b/" is not, as nothing follows its last slash.
    const qsizetype slash = nameOrPath.lastIndexOf(u'/');
    return nameOrPath.mid(slash + 1).startsWith(u'.');
}

} // namespace platform
