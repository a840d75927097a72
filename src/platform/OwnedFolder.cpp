/*
 * Opens a folder by walking down from "/" and judging the opened descriptor at each step, so the
 * checks apply to the very folder the next step starts from. The first failure text ends the walk,
 * and the descriptor is handed over when there is none. The walk refuses links; withLinksResolved
 * turns a path that holds some into one it can take. isPrivateFolder is a stricter test for a
 * folder that is already open.
 */
#include "platform/OwnedFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Empty when the folder open as fd may lie on the way to ours (last: may be ours).
QString unsafeBecause(int fd, bool last)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return errorText(errno);
    const uid_t self = ::geteuid();
    // Root may own a folder on the way, but not the last one. Likewise /tmp with mode 1777 passes
    // on the way because of its sticky bit and fails as the last.
    if (info.st_uid != self && (last || info.st_uid != 0))
        return QStringLiteral("owned by user %1").arg(info.st_uid);
    const bool othersWrite = info.st_mode & (S_IWGRP | S_IWOTH);
    // In a sticky folder others may add entries, but not move or remove ours.
    if (othersWrite && (last || !(info.st_mode & S_ISVTX)))
        return QStringLiteral("writable by others");
    return QString();
}

} // namespace

OwnedFolder openOwnedFolder(const QByteArray &absolutePath, bool create)
{
    OwnedFolder result;
    if (!absolutePath.startsWith('/')) {
        result.failure = QStringLiteral("not an absolute path");
        return result;
    }
    UniqueFd current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QByteArrayList parts = absolutePath.split('/');
    parts.removeAll(QByteArray());
    parts.removeAll(QByteArray("."));
    QString failure = current.valid() ? unsafeBecause(current.get(), parts.isEmpty()) : errorText(errno);
    for (qsizetype i = 0; i < parts.size() && failure.isEmpty(); ++i) {
        const QByteArray &name = parts[i];
        if (name == "..") {
            failure = QStringLiteral("\"..\" in the path");
            break;
        }
        UniqueFd next(::openat(current.get(), name.constData(), folderFlags));
        // A folder just made is opened with the same flags and goes through the same check below
        // as one that was there before.
        if (!next.valid() && errno == ENOENT && create && ::mkdirat(current.get(), name.constData(), 0700) == 0)
            next.reset(::openat(current.get(), name.constData(), folderFlags));
        if (!next.valid()) {
            // O_NOFOLLOW meets a link as ELOOP, O_DIRECTORY as ENOTDIR.
            failure = errorText(errno) + u' ' + QString::fromLocal8Bit(name);
            break;
        }
        current = std::move(next);
        failure = unsafeBecause(current.get(), i + 1 == parts.size());
        if (!failure.isEmpty())
            failure += u' ' + QString::fromLocal8Bit(name);
    }
    if (failure.isEmpty())
        result.fd = std::move(current);
    result.failure = failure;
    return result;
}

QByteArray withLinksResolved(const QByteArray &absolutePath)
{
    if (!absolutePath.startsWith('/') || absolutePath.split('/').contains(".."))
        return QByteArray();
    QByteArray existing = absolutePath;
    QByteArray missing;
    // Shortens the path until realpath accepts it. With /a/link leading to /b and no x in it,
    // "/a/link/x/y" moves "y" and then "x" to missing, and the result is "/b/x/y". A link that
    // leads nowhere counts as missing too.
    while (!existing.isEmpty()) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(existing.constData(), nullptr), &std::free);
        if (resolved) {
            QByteArray path(resolved.get());
            return missing.isEmpty() ? path : (path.endsWith('/') ? path : path + '/') + missing;
        }
        const qsizetype slash = existing.lastIndexOf('/');
        const QByteArray last = existing.mid(slash + 1);
        if (!last.isEmpty())
            missing = missing.isEmpty() ? last : last + '/' + missing;
        // Keeps at least "/", so that "/x" is followed by a try at the root. If "/" itself fails,
        // the break is what ends the loop.
        existing.truncate(qMax<qsizetype>(slash, 1));
        if (slash == 0 && last.isEmpty())
            break;
    }
    return QByteArray();
}

bool isPrivateFolder(int fd)
{
    struct stat info;
    // No permission bit for group or others may be set: 0700 passes, while 0755, which
    // openOwnedFolder accepts, does not.
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

} // namespace platform
