/*
 * Deletes folder trees through open descriptors and single entry names. removeFolderTree asks
 * heldFolderOf first: a path inside a held folder is removed starting from that folder's
 * descriptor, other paths from their opened parent. Both ways lead to emptyFolder, which goes
 * depth first so that a folder can be empty by the time it is removed itself. Nothing is reported
 * back; an entry that cannot be removed stays, and so do the folders above it.
 */
#include "platform/FolderRemoval.h"

#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/HeldFolders.h"
#include "platform/PathCodec.h"
#include "platform/PosixFiles.h"

namespace platform {
namespace {

// Archive names are at most 512 bytes, so extracted trees stay far shallower;
// the cap keeps a hostile tree from using up descriptors or the stack.
constexpr int maxDepth = 512;

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void emptyFolder(int folderFd, dev_t device, int depth)
{
    // Read whole before anything is removed.
    for (const QByteArray &name : folderNames(folderFd)) {
        // Plain unlinkat removes files and links but refuses folders, so its failure is what sends
        // an entry on to be opened. At the depth cap files still go and subfolders stay.
        if (::unlinkat(folderFd, name.constData(), 0) == 0 || depth >= maxDepth)
            continue;
        const UniqueFd child(::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info;
        if (child.get() < 0 || ::fstat(child.get(), &info) != 0 || info.st_dev != device)
            continue;
        emptyFolder(child.get(), device, depth + 1);
        ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR);
    }
}

// A tree inside a held private folder, reached through its descriptor.
void removeHeldTree(const HeldPath &held)
{
    QByteArrayList parts = held.inner.split('/');
    parts.removeAll(QByteArray());
    parts.removeAll(QByteArray("."));
    if (parts.isEmpty()) {
        removeFolderContents(held.folder.get());
        return;
    }
    const QByteArray name = parts.takeLast();
    // Inner "a/b/" gives parent "a" and name "b"; "b" alone has the held folder as its parent. A
    // ".." among the parts makes the parent invalid, and one as the name ends the call below.
    const UniqueFd parent = openFolderBelow(held.folder.get(), parts);
    const UniqueFd root(parent.valid() ? ::openat(parent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (!root.valid() || isDotOrDotDot(name.constData()))
        return;
    removeFolderContents(root.get());
    ::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR);
}

} // namespace

std::vector<QByteArray> folderNames(int folderFd)
{
    std::vector<QByteArray> names;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's stays open. Both share one read position, hence the rewind: without it a second
    // listing would start where the first ended.
    UniqueFd copy(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!copy.valid())
        return names;
    UniqueDir dir(::fdopendir(copy.get()));
    if (!dir)
        return names;
    copy.release(); // the listing owns it now
    ::rewinddir(dir.get());
    while (const dirent *entry = ::readdir(dir.get())) {
        if (!isDotOrDotDot(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    return names;
}

void removeFolderContents(int folderFd)
{
    struct stat info;
    if (::fstat(folderFd, &info) == 0)
        emptyFolder(folderFd, info.st_dev, 0);
}

void removeFolderTree(const QString &folder)
{
    QByteArray raw = encodePath(folder);
    if (const std::optional<HeldPath> held = heldFolderOf(raw)) {
        removeHeldTree(*held);
        return;
    }
    while (raw.endsWith('/'))
        raw.chop(1);
    const qsizetype slash = raw.lastIndexOf('/');
    const QByteArray name = raw.mid(slash + 1);
    if (name.isEmpty() || isDotOrDotDot(name.constData()))
        return;
    // "x" has parent ".", "/x" has "/", and "/a/x" has "/a".
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : raw.left(slash);
    const UniqueFd parentFd(::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.get() < 0)
        return;
    {
        const UniqueFd root(::openat(parentFd.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info;
        if (root.get() < 0 || ::fstat(root.get(), &info) != 0)
            return;
        emptyFolder(root.get(), info.st_dev, 0);
    }
    ::unlinkat(parentFd.get(), name.constData(), AT_REMOVEDIR);
}

} // namespace platform
