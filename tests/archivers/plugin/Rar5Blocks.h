#pragma once

#include <cstdint>
#include <string>

#include <zlib.h>

// RAR 5 blocks written byte by byte, for archives no tool here makes.
inline void putRar5Vint(std::string &out, uint64_t v)
{
    do {
        out += char((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
        v >>= 7;
    } while (v != 0);
}

// A block: CRC-32 of what follows, its size, type, flags and fields.
inline std::string rar5Block(uint64_t type, uint64_t flags, const std::string &fields)
{
    std::string body;
    putRar5Vint(body, type);
    putRar5Vint(body, flags);
    body += fields;
    std::string sized;
    putRar5Vint(sized, body.size());
    sized += body;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(sized.data()), uInt(sized.size())));
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += char((crc >> (8 * i)) & 0xFF);
    return out + sized;
}
