#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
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
constexpr int privateFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folders held now, a list through the objects themselves (so that
// nothing here is destroyed before the last of them at exit). Read from any
// thread: the viewer reads its files off the window's thread.
std::mutex g_heldLock;
PrivateFolder *g_firstHeld = nullptr;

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
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0
        && ::fstatat(parentFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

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
    if (slash <= 0)
        return raw;
    const QByteArray above = withLinksResolved(raw.left(slash));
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
        const QByteArray name = pattern.mid(pattern.lastIndexOf('/') + 1);
        UniqueFd folder(::openat(owned.fd.get(), name.constData(), privateFolderFlags));
        if (!folder.valid() || !isPrivateFolder(folder.get()))
            return fail(QStringLiteral("the new folder is not private"));
        if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0 || !stillNamed(owned.fd.get(), name, folder.get()))
            continue;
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
        removeFolderContents(folder.get());
        if (stillNamed(owned.fd.get(), name, folder.get()))
            ::unlinkat(owned.fd.get(), name.constData(), AT_REMOVEDIR);
    }
}

PrivateFolder::PrivateFolder(UniqueFd parent, UniqueFd folder, QByteArray name, QString path)
    : m_parent(std::move(parent))
    , m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_path(std::move(path))
    , m_rawPath(encodePath(m_path))
{
    std::lock_guard guard(g_heldLock);
    m_nextHeld = g_firstHeld;
    g_firstHeld = this;
}

PrivateFolder::~PrivateFolder()
{
    letGo();
}

void PrivateFolder::letGo()
{
    std::lock_guard guard(g_heldLock);
    for (PrivateFolder **link = &g_firstHeld; *link; link = &(*link)->m_nextHeld) {
        if (*link == this) {
            *link = m_nextHeld;
            break;
        }
    }
    m_nextHeld = nullptr;
}

void PrivateFolder::remove()
{
    if (!m_folder.valid())
        return;
    letGo();
    removeFolderContents(m_folder.get());
    if (stillNamed(m_parent.get(), m_name, m_folder.get()))
        ::unlinkat(m_parent.get(), m_name.constData(), AT_REMOVEDIR);
    m_folder.reset();
    m_parent.reset();
}

std::optional<HeldPath> PrivateFolder::heldPathOf(const QByteArray &rawPath)
{
    std::lock_guard guard(g_heldLock);
    for (const PrivateFolder *held = g_firstHeld; held; held = held->m_nextHeld) {
        if (rawPath != held->m_rawPath.chopped(1) && !rawPath.startsWith(held->m_rawPath))
            continue;
        UniqueFd copy(::fcntl(held->m_folder.get(), F_DUPFD_CLOEXEC, 0));
        if (!copy.valid())
            return std::nullopt;
        return HeldPath{std::move(copy), rawPath.mid(held->m_rawPath.size())};
    }
    return std::nullopt;
}

std::optional<HeldPath> heldFolderOf(const QByteArray &rawPath)
{
    return PrivateFolder::heldPathOf(rawPath);
}

std::optional<DescriptorRoute> routeThroughHeldFolder(const QByteArray &rawPath)
{
    std::optional<HeldPath> held = heldFolderOf(rawPath);
    if (!held)
        return std::nullopt;
    QByteArray path = pathThroughDescriptor(held->folder.get(), ".");
    if (path.isEmpty())
        return std::nullopt;
    // "/proc/self/fd/N/." rather than ".../N": a plugin that opens its target
    // with O_NOFOLLOW would take the descriptor's own entry for a link.
    if (!held->inner.isEmpty() && held->inner != "/")
        path = path.chopped(1) + held->inner;
    return DescriptorRoute{std::move(held->folder), path};
}

} // namespace platform
