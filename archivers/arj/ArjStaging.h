#pragma once

#include <map>
#include <string>
#include <vector>

#include "ArjHeaders.h"

namespace archivers::arj {

struct StagedEntry {
    LocalHeader header;
    uint64_t dataOffset = 0;
};

// arj(1) trusts the names in an archive ("a/../../x" lands outside its
// folder) and takes names starting with "-" as switches. So it never sees
// the archive itself: the wanted entries' headers and data are copied into a
// new archive in a private mkdtemp folder, each renamed to its index, and
// extracted there without paths. Staged files are checked against the CRC
// the header holds; the folder is removed when the object ends.
class ArjStaging {
public:
    ArjStaging();
    ~ArjStaging();
    ArjStaging(const ArjStaging &) = delete;
    ArjStaging &operator=(const ArjStaging &) = delete;

    // Extracts the entries (keyed by their index in the archive) from the archive file.
    bool run(const HeaderReader &archive, const std::map<size_t, StagedEntry> &entries);
    // The extracted file of an entry, open for reading, or -1.
    int openStaged(size_t index, uint32_t crc) const;

private:
    std::string m_folder;
};

} // namespace archivers::arj
