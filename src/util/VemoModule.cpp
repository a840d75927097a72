#include "VemoModule.h"

#include <new>

#include "FileAccess.h"
#include "FolderRemoval.h"
#include "TextDecode.h"

namespace VemoModule {

void DeleteFolder(const QString &folder)
{
    // The whole tree: entries extracted into subfolders would stay for ever.
    platform::removeFolderTree(folder);
}

QString ReadWholeFile(const QString &path)
{
    if (platform::isHiddenName(path))
        return QString();
    auto file = platform::openRegularFile(path);
    if (!file)
        return QString();
    try {
        const std::optional<QByteArray> bytes = file->readAll();
        return bytes ? decodeFileText(*bytes) : QString();
    } catch (const std::bad_alloc &) {
        // A file larger than memory reads like one that cannot be read.
        return QString();
    }
}

} // namespace VemoModule
