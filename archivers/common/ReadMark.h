#pragma once

#include <cstdint>

namespace archivers {

// Where a reader stood when it gave its last entry. A damaged archive can
// make a reader hand back the same failed header for ever; an entry loop
// stops when the mark shows that the reader did not move.
struct ReadMark {
    uint64_t headerOffset = 0; // where the last header began
    uint64_t bytesConsumed = 0; // of the archive's data, so far
    bool clean = true;          // the header was read without an error or warning

    bool operator==(const ReadMark &) const = default;
};

} // namespace archivers
