/*
 * Turns a folder and a relative inner path into a full path, provided the target exists as a
 * regular file or folder and no link lies on the way below the folder. The inner path is first
 * checked as text, then walked one descriptor at a time. Every failure gives nullopt.
 */
#include "platform/BelowFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>

#include "platform/PathCodec.h"
#include "platform/PosixFiles.h"
#include "platform/HeldFolders.h"

namespace platform {
namespace {

// Splits "a//./b" into a and b; refuses an absolute path, a NUL, a ".." part and a path with no
// parts left, such as ".".
std::optional<QStringList> innerComponents(const QString &innerPath)
{
    if (innerPath.startsWith(u'/') || innerPath.contains(QChar(0)))
        return std::nullopt;
    QStringList parts;
    for (const QString &part : innerPath.split(u'/')) {
        if (part == u"..")
            return std::nullopt;
        if (!part.isEmpty() && part != u".")
            parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

// The folder as named, unless it is held: then through its descriptor.
UniqueFd openNamedFolder(const QString &folder)
{
    const QByteArray raw = encodePath(folder);
    if (std::optional<HeldPath> held = heldFolderOf(raw)) {
        return openFolderBelow(held->folder.get(), held->inner.split('/'));
    }
    return UniqueFd(::open(raw.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

std::optional<QString> resolveBelowFolder(const QString &folder, const QString &innerPath)
{
    const std::optional<QStringList> parts = innerComponents(innerPath);
    if (!parts || folder.isEmpty())
        return std::nullopt;
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString path = base + parts->join(u'/');
    // The folder itself is opened as named (or held); from there on nothing is followed.
    UniqueFd current = openNamedFolder(base);
    if (current.get() < 0)
        return std::nullopt;
    QString walked = base;
    for (qsizetype i = 0; i + 1 < parts->size(); ++i) {
        walked += parts->at(i);
        // Encodes the whole prefix and cuts off its last name; the slash is added afterwards, or
        // that piece would be empty. For a/b/c the loop opens a and b.
        const QByteArray rawName = encodePath(walked).split('/').last();
        walked += u'/';
        // openat runs on the old descriptor before reset replaces it.
        current.reset(::openat(current.get(), rawName.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (current.get() < 0)
            return std::nullopt;
    }
    const QByteArray rawLeaf = encodePath(path).split('/').last();
    struct stat info;
    // A link is reported as itself, so the type test below turns it down.
    if (::fstatat(current.get(), rawLeaf.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return std::nullopt;
    return path;
}

} // namespace platform
