#pragma once

#include <map>
#include <optional>
#include <string>

#include "archive/ArchiveEntryReader.h"
#include "archive/ArchiverLibrary.h"

// The plugins of one search, each kind looked up on the search path and
// loaded at its first use and kept until clear(): a search of thousands of
// archives would otherwise search the path and dlopen once per archive.
// For one thread.
class LoadedArchivers {
public:
    // Nothing when the plugin was not found or did not load (at first use).
    const ArchiverLibrary *library(const ArchiverDll &dll);
    const ArchiveEntryReader *reader(const ArchiverDll &dll);
    void clear();

private:
    std::map<std::string, std::optional<ArchiverLibrary>> m_libraries;
    std::map<std::string, std::optional<ArchiveEntryReader>> m_readers;
};
