#include "platform/HeldFolders.h"

#include <mutex>

#include <fcntl.h>

#include "platform/DescriptorPath.h"

namespace platform {
namespace {

// Nothing here is destroyed at exit, so a folder let go of late still finds
// the list. Read from any thread: the viewer reads off the window's thread.
std::mutex g_heldLock;
HeldFolder *g_firstHeld = nullptr;

} // namespace

void holdFolder(HeldFolder &folder)
{
    std::lock_guard guard(g_heldLock);
    folder.next = g_firstHeld;
    g_firstHeld = &folder;
}

void letGoOfFolder(HeldFolder &folder)
{
    std::lock_guard guard(g_heldLock);
    for (HeldFolder **link = &g_firstHeld; *link; link = &(*link)->next) {
        if (*link == &folder) {
            *link = folder.next;
            break;
        }
    }
    folder.next = nullptr;
}

std::optional<HeldPath> heldFolderOf(const QByteArray &rawPath)
{
    std::lock_guard guard(g_heldLock);
    for (const HeldFolder *held = g_firstHeld; held; held = held->next) {
        if (rawPath != held->rawPath.chopped(1) && !rawPath.startsWith(held->rawPath))
            continue;
        UniqueFd copy(::fcntl(held->fd, F_DUPFD_CLOEXEC, 0));
        if (!copy.valid())
            return std::nullopt;
        return HeldPath{std::move(copy), rawPath.mid(held->rawPath.size())};
    }
    return std::nullopt;
}

UniqueFd openFolderBelow(int folderFd, const QByteArrayList &components)
{
    UniqueFd current(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    for (const QByteArray &name : components) {
        if (name.isEmpty() || name == ".")
            continue;
        if (!current.valid() || name == "..")
            return UniqueFd();
        current.reset(::openat(current.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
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
