#pragma once

#include <cstdint>
#include <optional>

#include "LhasaHeader.h"

namespace archivers::lzh {

// Whole headers that liblhasa 0.3 refuses, which ended the listing there:
// - a folder ("-lhd-") whose name stands in the file name field alone,
//   without a final separator or a folder field (archivers on Windows write
//   some so);
// - LHA 1.22 for the Amiga's folders, stored as -lh0- entries with a folder
//   name, no file name and no data (later lhasa versions take them for
//   folders too);
// - a file named by its Unicode name header (0x44) alone.
// Such a header is read here, its byte sum or CRC checked, and given as
// lhasa would give it.
std::optional<LhasaHeader> readRefusedHeader(int fd, uint64_t fileSize, uint64_t offset);

} // namespace archivers::lzh
