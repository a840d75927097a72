#pragma once

#include <cstdint>
#include <functional>

#include "EntrySource.h"
#include "OldMethodEntry.h"

namespace archivers {

// Reads packed bytes into buffer, at most size; 0 at the end, negative on an error.
using ByteInput = std::function<long(char *buffer, size_t size)>;

// ZIP's reduce (methods 2 to 5, for factors 1 to 4), which no decoder on
// Debian reads (7z says "Unsupported Method", unar 1.10 "not fully
// supported"): follower sets, then a stream whose DLE (144) sequences copy
// earlier bytes. Gives size bytes to sink; false when the input ends first,
// or the sink refused some.
bool unreduce(const ByteInput &input, int factor, uint64_t size, const ChunkSink &sink);

// The data of a reduced entry of the archive open on fd, checked against its
// CRC-32 at the end (a failed check fails the whole entry).
bool readReducedEntry(int fd, const OldMethodEntry &entry, const ChunkSink &sink);

// True for the methods unreduce reads.
inline bool isReduceMethod(uint16_t zipMethod)
{
    return zipMethod >= 2 && zipMethod <= 5;
}

} // namespace archivers
