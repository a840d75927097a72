#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Runs of bytes below 0x80, read eight at a time.
namespace asciirun {

constexpr uint64_t highBits = 0x8080808080808080ULL;

// Where the first byte from 0x80 up is at or after `from`, or size.
inline size_t skip(const unsigned char *data, size_t from, size_t size)
{
    size_t i = from;
    while (i + 8 <= size) {
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & highBits)
            break;
        i += 8;
    }
    while (i < size && data[i] < 0x80)
        ++i;
    return i;
}

inline bool allBelow0x80(const unsigned char *data, size_t size)
{
    return skip(data, 0, size) == size;
}

} // namespace asciirun
