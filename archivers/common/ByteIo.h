#pragma once

#include <cstdint>
#include <string>

#include "EntrySource.h"

// Small pieces the archive writers and readers of the plugins share.
namespace archivers {

// All of it, or false.
bool writeAll(int fd, const char *data, size_t size);
inline bool writeAll(int fd, const std::string &bytes)
{
    return writeAll(fd, bytes.data(), bytes.size());
}

// Hands what the descriptor holds from its offset on to sink; false on a
// read error or when the sink refused some.
bool streamFile(int fd, const ChunkSink &sink);

// The CRC-32 (zlib's) of all the descriptor holds, read with pread.
uint32_t crc32OfFile(int fd);
// The CRC-16 LZH keeps (polynomial 0x8005, bits reflected, from 0).
uint16_t crc16OfFile(int fd);

// A number from the environment, or fallback when it is unset, empty or not one.
uint64_t numberFromEnvironment(const char *name, uint64_t fallback);

} // namespace archivers
