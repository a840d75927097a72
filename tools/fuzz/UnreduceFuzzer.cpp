// Feeds the input to our decoder of ZIP's reduce: the first byte picks the
// factor, the next two the size asked for, the rest is the packed stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "ZipReduce.h"
#include "platform/LittleEndian.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int factor = data[0] % 5; // 0 is refused
    const uint64_t wanted = le::u16(std::span(data, size), 1);
    const uint8_t *packed = data + 3;
    size_t left = size - 3;
    const archivers::ByteInput input = [&](char *buffer, size_t room) -> long {
        const size_t n = left < room ? left : room;
        std::memcpy(buffer, packed, n);
        packed += n;
        left -= n;
        return long(n);
    };
    uint64_t given = 0;
    const archivers::ChunkSink sink = [&](const char *, size_t n) {
        given += n;
        return true;
    };
    const bool whole = archivers::unreduce(input, factor, wanted, sink);
    // Never more than asked for; all of it when the decoder says so.
    if (given > wanted || (whole && given != wanted))
        abort();
    return 0;
}
