/*
 * Sorts the wildcards once into name and path lists, then tries names first, so a folder's full
 * path is joined only when no name matched and path items exist.
 */
#include "search/FolderExclusion.h"

#include "platform/PathCodec.h"
#include "platform/PathGlob.h"

FolderExclusion::FolderExclusion(const QStringList &items)
{
    for (const QString &item : items) {
        QByteArray glob = platform::encodePath(item);
        // Runs before the search for "/" below, so "build/" becomes a name item; a lone "/" stays.
        while (glob.size() > 1 && glob.endsWith('/'))
            glob.chop(1);
        if (glob.isEmpty())
            continue;
        (glob.contains('/') ? m_paths : m_names).push_back(std::move(glob));
    }
}

bool FolderExclusion::excludes(const char *rawName, QByteArrayView rawFolder) const
{
    for (const QByteArray &glob : m_names) {
        if (platform::globMatches(glob, rawName))
            return true;
    }
    if (m_paths.empty())
        return false;
    const QByteArray path = rawFolder.toByteArray() + rawName;
    for (const QByteArray &glob : m_paths) {
        if (platform::globMatches(glob, path.constData()))
            return true;
    }
    return false;
}
