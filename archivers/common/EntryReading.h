#pragma once

#include "ArchiverApi.h"
#include "PluginKind.h"

namespace archivers {

// The plugins' ReadEntries (ArchiverApi.h): every entry matching pattern,
// its data in chunks to callback, bounded as an extraction is and by limits.
// Runs on readers of its own: no handle, no call lock, not counted as busy.
// With listed: ReadEntriesListed, the whole listing handed first.
int readEntries(const PluginKind &kind, const char *archivePath, const char *pattern, const ArcReadLimits *limits,
                ArcReadCallback callback, void *context, ArcListCallback listed = nullptr);

} // namespace archivers
