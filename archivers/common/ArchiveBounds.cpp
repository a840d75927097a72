/*
 * Derives the byte limits for one archive from its file size, each the smaller of size times ratio
 * and a fixed or configured cap.
 */
#include "ArchiveBounds.h"

#include <algorithm>

#include <sys/stat.h>

#include "ByteIo.h"
#include "TargetFolder.h"

namespace archivers {
namespace {

constexpr uint64_t kDefaultReadLimit = 16ull << 30;

uint64_t timesRatio(uint64_t size)
{
    // Stops at the maximum instead of wrapping to a small bound; 1 MiB gives 16 GiB.
    return size > UINT64_MAX / kMaxRatio ? UINT64_MAX : size * kMaxRatio;
}

uint64_t readLimit()
{
    return numberFromEnvironment("VEMO_ARCHIVER_MAX_READ_BYTES", kDefaultReadLimit);
}

} // namespace

uint64_t writeBound(uint64_t sizeOnDisk)
{
    return std::min(timesRatio(sizeOnDisk), extractionByteLimit());
}

uint64_t readBound(uint64_t sizeOnDisk)
{
    return std::min(timesRatio(sizeOnDisk), readLimit());
}

uint64_t sizeOnDisk(const char *path)
{
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
}

} // namespace archivers
