#pragma once

#include <string>
#include <vector>

#include "EntrySource.h"

namespace archivers {

// Every entry of one pass over the source, in order, as the listing gives them.
std::vector<EntryInfo> listEntries(EntrySource &source);

// The entries a command's name or pattern asks for. An entry's exact name
// wins over reading it as a pattern, so a name that holds "*" or "?" still
// names only itself.
std::vector<bool> selectEntries(const std::vector<EntryInfo> &entries, const std::string &pattern);

} // namespace archivers
