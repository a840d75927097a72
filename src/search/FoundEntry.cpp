/*
 * Builds an entry's texts on demand from its numbers and bytes, keeping no state; names branch on
 * whether the entry lies in an archive.
 */
#include "search/FoundEntry.h"

#include "platform/PathCodec.h"
#include "util/FileOperation.h"

namespace FoundEntryTexts {

QString sizeText(const FoundEntry &entry)
{
    if (entry.isFolderOnDisk())
        return FileOperation::FolderSizeText();
    // Tested after the folder case: a folder read by kind alone keeps its folder text, while a
    // file gets no misleading 0.
    if (!entry.described)
        return QString();
    return QString::number(entry.size);
}

QString dateText(const FoundEntry &entry, qint64 seconds)
{
    return entry.described ? FileOperation::FormatDateText(seconds) : QString();
}

QString shownName(const FoundEntry &entry)
{
    if (entry.inArchive())
        return QString::fromUtf8(entry.rawName);
    return platform::shownFileName(entry.rawName);
}

QString nameText(const FoundEntry &entry, const QByteArray &rawFolder)
{
    // rawFolder plays no part for archive entries.
    if (entry.inArchive())
        return QString::fromUtf8(entry.rawName);
    return platform::decodeFileName(rawFolder, entry.rawName.toByteArray());
}

} // namespace FoundEntryTexts
