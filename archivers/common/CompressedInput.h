#pragma once

#include <cstdint>
#include <memory>

#include <sys/types.h>

struct archive;

namespace archivers {

// One compression layer over an archive file (gzip, bzip2, compress, xz,
// lzip, zstd, lz4), named by its magic bytes and decoded by libarchive's
// filter for it alone. libarchive's own detection stacks a filter for every
// layer it finds: a gzip that holds a gzip many levels deep then takes
// gigabytes. Decoding stops at a byte budget, so that a small bomb ends soon.
class CompressedInput {
public:
    // Nothing when the file on fd starts with no compression we know. Reads
    // fd from its start; fd must stay open while this object lives.
    static std::unique_ptr<CompressedInput> open(int fd, uint64_t budget);
    ~CompressedInput();
    CompressedInput(const CompressedInput &) = delete;
    CompressedInput &operator=(const CompressedInput &) = delete;

    // The next decoded bytes: their count, 0 at the end, -1 for a damaged
    // stream or one that goes past the budget or the call's deadline
    // (ReadDeadline.h; overBudget() then holds too).
    ssize_t read(const void **data);
    bool overBudget() const { return m_overBudget; }
    // Opens reader, its formats already chosen, on the decoded bytes.
    int openReader(archive *reader);

private:
    CompressedInput(archive *decoder, uint64_t budget) : m_decoder(decoder), m_left(budget) {}

    archive *m_decoder;
    uint64_t m_left;
    bool m_overBudget = false;
};

} // namespace archivers
