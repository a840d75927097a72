#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "EntrySource.h"
#include "OldMethodEntry.h"
#include "UniqueFd.h"

namespace archivers::outside {

// Decodes the entries that our readers list but cannot decode (ZIP shrink,
// reduce, implode and deflate64; RAR 1.5 and 2.x; LZH -lh2- and -lh3-) with
// Debian's decoders, each run as a bounded child (ChildProcess.h) that writes
// the entry's bytes to a pipe and no file:
// - ZIP: 7z, on a copy of the entry alone under the name "0", so that no name
//   of the archive reaches it; unar where 7z fails (some implode streams);
// - RAR and LZH: unar, on the archive itself (a solid entry needs those
//   before it), the entry picked by index, found by where its data begin
//   (lsar -j).
// The bytes are staged in a private folder and handed on only when they match
// the header's check (OldMethodEntry.h); the folder is removed afterwards, or
// by the children's watcher if we die first.
class OutsideDecoder {
public:
    // Reads the file open on archiveFd through a descriptor of its own.
    OutsideDecoder(int archiveFd, uint64_t sizeOnDisk);
    ~OutsideDecoder();
    OutsideDecoder(const OutsideDecoder &) = delete;
    OutsideDecoder &operator=(const OutsideDecoder &) = delete;

    // False when no decoder gives the entry's bytes, or the sink refused some.
    bool decode(const OldMethodEntry &entry, const ChunkSink &sink);

private:
    bool decodeZip(const OldMethodEntry &entry);
    bool decodeByIndex(const OldMethodEntry &entry);
    std::optional<uint64_t> indexAt(uint64_t dataOffset);
    // Runs one decoder with the staged output file as its sink; true when it
    // ended well and the file holds bytes of the entry's CRC.
    bool runInto(const std::string &program, const std::vector<std::string> &argv, int input,
                 const OldMethodEntry &entry);

    UniqueFd m_fd;
    uint64_t m_size;
    std::string m_folder;
    std::optional<std::map<uint64_t, uint64_t>> m_indexes;
    bool m_listed = false;
};

} // namespace archivers::outside
