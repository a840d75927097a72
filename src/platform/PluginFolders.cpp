#include "platform/PluginFolders.h"

#include <dirent.h>
#include <unistd.h>

#include <memory>

#include <QDir>

#include "platform/PathCodec.h"
#include "platform/PosixFiles.h"

namespace platform {
namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString readProgramFolder()
{
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length <= 0 || length >= target.size())
        return QString();
    target.truncate(length);
    const qsizetype slash = target.lastIndexOf('/');
    return slash < 0 ? QString() : decodePath(target.left(slash + 1));
}

bool isRegularFile(const QString &path)
{
    return rawIsRegularFile(encodePath(path));
}

// The parent of the program's folder holds CMakeCache.txt only in a build tree.
std::optional<QString> buildTreePluginFolder(const QString &program)
{
    const QString top = QDir::cleanPath(program + QStringLiteral("..")) + u'/';
    if (!isRegularFile(top + QStringLiteral("CMakeCache.txt")))
        return std::nullopt;
    return top + QStringLiteral("archivers/");
}

QStringList libraryPathFolders()
{
    QStringList folders;
    const QByteArray value = qgetenv("LD_LIBRARY_PATH");
    for (const QByteArray &entry : value.split(':')) {
        // An empty entry would mean the current folder: never a plugin source.
        if (entry.isEmpty())
            continue;
        folders.append(withSlash(QDir(decodePath(entry)).absolutePath()));
    }
    return folders;
}

QStringList foldersBesideProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    QStringList folders{program,
                        QDir::cleanPath(program + QStringLiteral("../lib/vemo-search/archivers")) + u'/'};
    if (const auto buildTree = buildTreePluginFolder(program))
        folders.append(*buildTree);
    return folders;
}

std::optional<QString> scanForName(const QString &folder, const QString &fileName)
{
    const QByteArray rawFolder = encodePath(folder);
    UniqueDir listing(::opendir(rawFolder.constData()));
    if (!listing)
        return std::nullopt;
    while (const dirent *entry = ::readdir(listing.get())) {
        // A plugin's name is text; names in other encodings cannot be one.
        const QByteArray rawName(entry->d_name);
        if (!rawName.isValidUtf8())
            continue;
        const QString name = QString::fromUtf8(rawName);
        if (name.compare(fileName, Qt::CaseInsensitive) != 0)
            continue;
        const QString path = folder + name;
        if (isRegularFile(path))
            return path;
    }
    return std::nullopt;
}

} // namespace

QString programFolder()
{
    static const QString folder = readProgramFolder();
    return folder;
}

QStringList pluginSearchFolders()
{
    // The program does not move while it runs; LD_LIBRARY_PATH is read anew.
    static const QStringList programFolders = foldersBesideProgram(programFolder());
    return programFolders + libraryPathFolders();
}

std::optional<QString> findFileIgnoringCase(const QString &folder, const QString &fileName)
{
    if (fileName.isEmpty() || fileName.contains(u'/'))
        return std::nullopt;
    const QString base = withSlash(folder);
    // Most look-ups hit the exact or the lower-case spelling; the listing
    // is read only when neither is there.
    if (isRegularFile(base + fileName))
        return base + fileName;
    const QString lower = fileName.toLower();
    if (lower != fileName && isRegularFile(base + lower))
        return base + lower;
    return scanForName(base, fileName);
}

} // namespace platform
