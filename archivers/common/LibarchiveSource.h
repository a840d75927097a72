#pragma once

#include <memory>

#include "ArchiveFormat.h"
#include "EntrySource.h"

namespace archivers {

// A reader over libarchive for one family of formats. Tar also reads single
// .gz, .bz2 and .Z files that hold no tar: one entry, named as the file
// without that suffix.
std::unique_ptr<EntrySource> makeLibarchiveSource(ArchiveFormat format);

// The same reader as a plugin's source factory.
template <ArchiveFormat format>
std::unique_ptr<EntrySource> makeLibarchiveSourceFor()
{
    return makeLibarchiveSource(format);
}

} // namespace archivers
