#pragma once

#include "ArchiverApi.h"
#include "EntryInfo.h"

#include <optional>
#include <string_view>

namespace archivers {

// Seconds since 1970 of the local wall-clock time at that UTC instant.
int64_t localWallClock(int64_t utcSeconds);
std::optional<int64_t> localWriteTime(const EntryInfo &entry);
// Creation falls back to the write time, as does access, where the archive keeps none.
std::optional<int64_t> localCreateTime(const EntryInfo &entry);
std::optional<int64_t> localAccessTime(const EntryInfo &entry);
void fillRecord(const EntryInfo &entry, ArchiveEntryInfo &record);
// The name as the record holds it: cut on a character boundary to fit.
std::string_view recordName(const EntryInfo &entry);
// Attribute bits from POSIX mode bits, for formats that keep no DOS attributes.
int attributeFromMode(unsigned mode, bool isFolder);

} // namespace archivers
