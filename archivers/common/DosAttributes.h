#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveFormat.h"
#include "OldMethodEntry.h"

namespace archivers {

// One entry as the archive's own headers give it. libarchive turns the DOS
// attributes of archives made on DOS or Windows into a mode, which keeps the
// read-only and directory bits only; these records keep the hidden and
// system bits too.
struct DosEntry {
    std::optional<uint64_t> size;      // unpacked size, to check the pairing; none when the header cannot say
    std::optional<uint8_t> attributes; // none for an entry made on a system without DOS bits
    std::optional<OldMethodEntry> oldMethod = std::nullopt;
    // For a RAR 5 file copy: the name (UTF-8) of the entry whose data it repeats.
    std::optional<std::string> copyOf = std::nullopt;
};

// The entries of the archive open on fd, in the order libarchive lists them
// (for ZIP, the order of their local headers). Reading stops at the first
// header that does not make sense; what was read before stays. Empty for
// formats that keep no DOS bits. The file's offset is left alone.
std::vector<DosEntry> readDosEntries(int fd, ArchiveFormat format);

} // namespace archivers
