#pragma once

#include <cstdint>

namespace archivers {

// How much one archive may give, from its size on disk and never from what
// its headers claim. No compression method makes more than kMaxRatio bytes of
// a byte of real data (deflate at most 1032, LZMA about 7000 on zeros; only
// bzip2 goes further, on runs of one byte that real files seldom are), and
// the caps hold whatever the size.
inline constexpr uint64_t kMaxRatio = 1u << 14;

// Bytes one extraction may write in all: the size times the ratio, at most
// extractionByteLimit() (TargetFolder.h).
uint64_t writeBound(uint64_t sizeOnDisk);
// Decoded bytes one listing or extraction may read through a compressed
// stream: the size times the ratio, at most 16 GiB (VEMO_ARCHIVER_MAX_READ_BYTES
// overrides the cap), so that a small bomb ends quickly and a big real
// tarball is still read whole.
uint64_t readBound(uint64_t sizeOnDisk);
// The size on disk of the file at path, or 0.
uint64_t sizeOnDisk(const char *path);

} // namespace archivers
