#pragma once

#include <memory>

#include "EntrySource.h"

namespace archivers {

// Lists ARJ archives from their headers; extraction runs Debian's arj on a
// copy of the wanted entries under names of our own (see ArjStaging.h).
std::unique_ptr<EntrySource> makeArjSource();

} // namespace archivers
