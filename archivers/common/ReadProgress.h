#pragma once

#include <optional>

#include "EntryInfo.h"
#include "ReadMark.h"

namespace archivers {

// Watches one pass over a reader's entries.
class ReadProgress {
public:
    // False when the entry just read came from a reader that made no progress
    // since the one before: the same header offset and no data consumed, with
    // an error or warning or the very same entry again. Without marks, the
    // same entry given many times over in a row counts as no progress.
    bool movedOn(const EntryInfo &entry, const std::optional<ReadMark> &mark);

private:
    bool m_stuck = false;
    std::optional<ReadMark> m_lastMark;
    std::optional<EntryInfo> m_lastEntry;
    unsigned m_repeats = 0;
};

class EntrySource;

// The next entry an entry loop can use, past headers the reader could not
// use: 0 with it; any other value at the end, also where the reader stopped
// moving. Every loop over a reader's entries goes through here.
int nextUsableEntry(EntrySource &source, ReadProgress &progress, EntryInfo &entry);

} // namespace archivers
