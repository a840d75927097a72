#include "ReadProgress.h"

#include "EntrySource.h"

namespace archivers {
namespace {

// A reader that gives no marks may still list an entry twice (a tar appended
// to); this many times in a row it does only when it is stuck.
constexpr unsigned kMaxRepeats = 64;

bool sameEntry(const EntryInfo &a, const EntryInfo &b)
{
    return a.name == b.name && a.size == b.size && a.packedSize == b.packedSize && a.writeTime == b.writeTime &&
           a.attribute == b.attribute && a.isFolder == b.isFolder;
}

} // namespace

bool ReadProgress::movedOn(const EntryInfo &entry, const std::optional<ReadMark> &mark)
{
    if (m_stuck)
        return false;
    const bool repeated = m_lastEntry && sameEntry(entry, *m_lastEntry);
    const bool stuck = mark && m_lastMark && mark->headerOffset == m_lastMark->headerOffset &&
                       mark->bytesConsumed == m_lastMark->bytesConsumed && (!mark->clean || repeated);
    m_repeats = repeated ? m_repeats + 1 : 0;
    m_lastMark = mark;
    m_lastEntry = entry;
    m_stuck = stuck || (!mark && m_repeats >= kMaxRepeats);
    return !m_stuck;
}

int nextUsableEntry(EntrySource &source, ReadProgress &progress, EntryInfo &entry)
{
    for (;;) {
        const int r = source.next(entry);
        if (r != 0 && r != kUnusableEntry)
            return r;
        if (!progress.movedOn(entry, source.mark()))
            return kUnusableEntry;
        if (r == 0)
            return 0;
    }
}

} // namespace archivers
