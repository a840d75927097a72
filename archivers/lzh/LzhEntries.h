#pragma once

#include <cstdint>
#include <optional>

#include "EntryInfo.h"
#include "LzhData.h"

namespace archivers::lzh {

struct LzhEntry {
    EntryInfo info;
    PackedData data;
};

// The offset of the first header: at the start, or after a self-extractor's
// program, as lhasa finds it (in the first 256 KiB, past the stub's own
// sample header for the self-extractors known to carry one). Nothing when
// the file holds no header lhasa reads.
std::optional<uint64_t> findFirstHeader(int fd, uint64_t fileSize);

// Goes over the headers one by one from the first. lhasa reads each header;
// the walk itself finds the next from the sizes, so that every step moves on
// and a header lhasa cannot read ends the walk.
class EntryWalk {
public:
    EntryWalk(int fd, uint64_t fileSize, uint64_t start) : m_fd(fd), m_fileSize(fileSize), m_next(start) {}

    std::optional<LzhEntry> next();
    // Where the next header begins.
    uint64_t position() const { return m_next; }

private:
    int m_fd;
    uint64_t m_fileSize;
    uint64_t m_next;
    bool m_ended = false;
};

} // namespace archivers::lzh
