#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace archivers::outside {

// What lsar -j (unar's lister) says of each entry that we need: the index
// unar -i takes, keyed by where the entry's data begin in the archive (ZIP:
// XADDataOffset; RAR: the offset of its part of XADSolidObject). Entries are
// matched by that offset, never by a name unar decoded. Nothing when the
// text is not such a listing.
std::optional<std::map<uint64_t, uint64_t>> readLsarListing(std::string_view json);

} // namespace archivers::outside
