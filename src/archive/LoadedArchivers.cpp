/*
 * Looks up each plugin at its first use, keyed by prefix, and hands out pointers into the maps,
 * which clear() invalidates.
 */
#include "archive/LoadedArchivers.h"

namespace {

template <typename Loaded>
const Loaded *loadedOnce(std::map<std::string, std::optional<Loaded>> &loaded, const ArchiverDll &dll)
{
    auto found = loaded.find(dll.prefix);
    // A failed look-up is stored too, as an empty optional, so it is not repeated before clear().
    if (found == loaded.end())
        found = loaded.emplace(dll.prefix, Loaded::find(dll)).first;
    return found->second ? &*found->second : nullptr;
}

} // namespace

const ArchiverLibrary *LoadedArchivers::library(const ArchiverDll &dll)
{
    return loadedOnce(m_libraries, dll);
}

const ArchiveEntryReader *LoadedArchivers::reader(const ArchiverDll &dll)
{
    return loadedOnce(m_readers, dll);
}

void LoadedArchivers::clear()
{
    m_libraries.clear();
    m_readers.clear();
}
