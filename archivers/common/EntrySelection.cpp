/*
 * Lists a source's entries and flags those a name or pattern picks. The flags match the list by
 * index, so neither may be reordered or filtered alone.
 */
#include "EntrySelection.h"

#include "ReadProgress.h"
#include "Wildcard.h"

namespace archivers {

std::vector<EntryInfo> listEntries(EntrySource &source)
{
    std::vector<EntryInfo> entries;
    EntryInfo entry;
    ReadProgress progress;
    while (nextUsableEntry(source, progress, entry) == 0)
        entries.push_back(entry);
    return entries;
}

std::vector<bool> selectEntries(const std::vector<EntryInfo> &entries, const std::string &pattern)
{
    std::vector<bool> wanted(entries.size(), false);
    bool exact = false;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == pattern)
            wanted[i] = exact = true;
    // Entries sharing the exact name are all flagged; a plain name found nowhere leaves every flag
    // false.
    if (exact || !isWildcard(pattern))
        return wanted;
    for (size_t i = 0; i < entries.size(); ++i)
        wanted[i] = matchesWildcard(pattern, entries[i].name);
    return wanted;
}

} // namespace archivers
