#pragma once

#include <cstdint>

namespace archivers {

// How the bytes an outside decoder gives are checked against the header.
enum class DataCheck {
    Crc32,        // ZIP and RAR
    Crc16AndSize, // LZH: a CRC-16 alone passes one wrong stream in 65 536
};

// An entry that our readers list but cannot decode: ZIP shrink, reduce,
// implode and deflate64; RAR 1.5 and 2.x; LZH -lh2- and -lh3-.
struct OldMethodEntry {
    uint64_t dataOffset = 0; // where its packed data begin
    uint64_t packedSize = 0;
    uint64_t size = 0;
    uint32_t crc = 0;        // of the unpacked data
    uint16_t zipMethod = 0;  // 0 for RAR and LZH
    uint16_t zipFlags = 0;
    DataCheck check = DataCheck::Crc32;
};

} // namespace archivers
