/*
 * Makes, locks, sweeps and removes work folders, reaching them through open descriptors. make
 * opens the parent, creates a folder in it, locks that and hands both descriptors to the object,
 * which registers the folder as held until remove or the destructor. The lock is what marks a
 * folder as in use: removeAbandoned deletes a prefixed folder of the same user once it can lock
 * it, so make has to check after locking that its folder still stands under its name.
 */
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DescriptorPath.h"
#include "platform/FolderRemoval.h"
#include "platform/OwnedFolder.h"
#include "platform/PathCodec.h"

namespace platform {
namespace {

constexpr char namePrefix[] = "work-";
// A link or a plain file put under the name makes the open fail; O_CLOEXEC keeps the descriptor,
// and the lock with it, out of programs started later.
constexpr int privateFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Reads errno, so call it before anything else can overwrite the failed call's value.
QString lastErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The folder open as fd is still the one called name in parentFd: a copy
// sweeping abandoned folders may have taken a new one before it was locked.
bool stillNamed(int parentFd, const QByteArray &name, int fd)
{
    struct stat open;
    struct stat named;
    // A removed folder that is still open has link count 0; device and inode together show whether
    // the name now leads elsewhere.
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0
        && ::fstatat(parentFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// Asked of the descriptor, so the answer holds for the very folder that will be emptied.
bool isOwnFolder(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// The folder's raw path with the links above it resolved (a home or cache
// folder that is a link is common); the folder itself is never a link.
QByteArray rawFolderPath(const QString &folder)
{
    QByteArray raw = encodePath(folder);
    while (raw.size() > 1 && raw.endsWith('/'))
        raw.chop(1);
    const qsizetype slash = raw.lastIndexOf('/');
    // "/tmp" or a bare relative name has nothing above it to resolve.
    if (slash <= 0)
        return raw;
    const QByteArray above = withLinksResolved(raw.left(slash));
    // If /home/u links to /data/u, "/home/u/cache" becomes "/data/u/cache"; the last part is
    // joined on unresolved.
    return above.isEmpty() ? QByteArray() : (above.endsWith('/') ? above : above + '/') + raw.mid(slash + 1);
}

} // namespace

std::unique_ptr<PrivateFolder> PrivateFolder::make(const QString &parent, QString *whyNot)
{
    const auto fail = [whyNot](const QString &why) {
        if (whyNot)
            *whyNot = why;
        return std::unique_ptr<PrivateFolder>();
    };
    OwnedFolder owned = openOwnedFolder(rawFolderPath(parent), true);
    if (!owned.fd.valid())
        return fail(owned.failure);
    for (int attempt = 0; attempt < 8; ++attempt) {
        // mkdtemp through the parent's descriptor, not its name.
        QByteArray pattern = pathThroughDescriptor(owned.fd.get(), QByteArray(namePrefix) + "XXXXXX");
        if (pattern.isEmpty())
            return fail(QStringLiteral("/proc is not mounted"));
        if (!::mkdtemp(pattern.data()))
            return fail(lastErrorText());
        // mkdtemp has replaced the X's in place, so the name is known only now.
        const QByteArray name = pattern.mid(pattern.lastIndexOf('/') + 1);
        UniqueFd folder(::openat(owned.fd.get(), name.constData(), privateFolderFlags));
        if (!folder.valid() || !isPrivateFolder(folder.get()))
            return fail(QStringLiteral("the new folder is not private"));
        // Lock first, then check: a sweep may have removed the folder just before the lock was
        // won, but none can take it afterwards. Losing either way costs one attempt.
        if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0 || !stillNamed(owned.fd.get(), name, folder.get()))
            continue;
        // The public path keeps the caller's spelling of parent, not the resolved one.
        QString path = parent.endsWith(u'/') ? parent : parent + u'/';
        path += QString::fromLatin1(name) + u'/';
        return std::unique_ptr<PrivateFolder>(
            new PrivateFolder(std::move(owned.fd), std::move(folder), name, path));
    }
    return fail(QStringLiteral("no folder could be locked"));
}

void PrivateFolder::removeAbandoned(const QString &parent)
{
    const OwnedFolder owned = openOwnedFolder(rawFolderPath(parent), false);
    if (!owned.fd.valid())
        return;
    for (const QByteArray &name : folderNames(owned.fd.get())) {
        if (!name.startsWith(namePrefix))
            continue;
        const UniqueFd folder(::openat(owned.fd.get(), name.constData(), privateFolderFlags));
        // A running copy holds its lock for the run; flock gives it to nobody else.
        if (!folder.valid() || !isOwnFolder(folder.get()) || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // The lock lasts until the descriptor closes at the end of this pass, so it covers the
        // whole deletion.
        removeFolderContents(folder.get());
        if (stillNamed(owned.fd.get(), name, folder.get()))
            ::unlinkat(owned.fd.get(), name.constData(), AT_REMOVEDIR);
    }
}

PrivateFolder::PrivateFolder(UniqueFd parent, UniqueFd folder, QByteArray name, QString path)
    : m_parent(std::move(parent)), m_folder(std::move(folder)), m_name(std::move(name)), m_path(std::move(path))
{
    m_held.rawPath = encodePath(m_path);
    m_held.fd = m_folder.get();
    holdFolder(m_held);
}

PrivateFolder::~PrivateFolder()
{
    // Runs before the members close, while the registered descriptor number still means this
    // folder.
    letGoOfFolder(m_held);
}

void PrivateFolder::remove()
{
    if (!m_folder.valid())
        return;
    letGoOfFolder(m_held);
    removeFolderContents(m_folder.get());
    if (stillNamed(m_parent.get(), m_name, m_folder.get()))
        ::unlinkat(m_parent.get(), m_name.constData(), AT_REMOVEDIR);
    // Closing drops the lock, so it comes after the deletion; a second remove then returns at its
    // first check.
    m_folder.reset();
    m_parent.reset();
}

} // namespace platform
