#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "EntryInfo.h"

namespace archivers {

// Hard links as TAR and RAR 5 keep them: an entry that names an earlier
// entry whose data it shares. Each is written as a copy of that data.
struct LinkPlan {
    std::vector<bool> read;                        // entries whose data the pass reads
    std::map<size_t, std::vector<size_t>> copies;  // entry read -> the links written from its data
    size_t links = 0;                              // wanted links that found their data
};

// Resolves each wanted link to the nearest earlier entry of the name it
// gives, through links to links; a link whose data is nowhere before it is
// left out. wanted holds the entries asked for that can be written.
LinkPlan planHardLinks(const std::vector<EntryInfo> &entries, const std::vector<bool> &wanted);

} // namespace archivers
