/*
 * Reads files as text or raw bytes and removes folder trees, turning failures to open or read into
 * empty results.
 */
#include "util/VemoModule.h"

#include <new>

#include "platform/FileAccess.h"
#include "platform/FolderRemoval.h"
#include "util/TextDecode.h"
#include "util/TextHead.h"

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

DecodedText ReadWholeFileHead(const QString &path, qint64 maxBytes)
{
    if (platform::isHiddenName(path))
        return {};
    auto file = platform::openRegularFile(path);
    if (!file)
        return {};
    // A file of exactly maxBytes counts as whole, so its end is not treated as a split character.
    const bool cut = file->size() > maxBytes;
    const std::optional<QByteArray> bytes = file->readUpTo(maxBytes);
    if (!bytes)
        return {};
    const TextEncodings every = TextEncodings::all();
    return cut ? decodeFileTextHead(*bytes, every) : decodeFileTextIn(*bytes, every);
}

// Hidden names are not refused here, unlike in the two text readers. A file over the limit gives
// nothing rather than its first part.
std::optional<QByteArray> ReadFileBytes(const QString &path, qint64 maxBytes)
{
    auto file = platform::openRegularFile(path);
    if (!file || file->size() > maxBytes)
        return std::nullopt;
    // The limit is passed again in case the file has grown since its size was asked.
    return file->readUpTo(maxBytes);
}

} // namespace VemoModule
