#pragma once

#include <memory>
#include <string>

#include "ArchiverApi.h"
#include "EntryInfo.h"
#include "EntrySource.h"
#include "ReadProgress.h"

namespace archivers {

// The state behind one HARC.
struct OpenArchive {
    std::unique_ptr<EntrySource> source;
    std::string wildcard;
    EntryInfo current;
    bool hasCurrent = false;
    ReadProgress progress;
};

// Handles are never reused within a process, so a stale one finds nothing.
HARC addHandle(std::unique_ptr<OpenArchive> archive);
// The archive of a live handle, or null; valid until the handle is removed.
OpenArchive *findHandle(HARC handle);
bool removeHandle(HARC handle);

} // namespace archivers
