#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace archivers::lzh {

// What an LZH header holds beyond what lhasa hands out, read from the header's
// raw bytes: the names exactly as stored (lhasa turns "\" into "/", which
// splits Shift_JIS characters whose second byte is 0x5C, and lowers all-caps
// names), the DOS attributes, the Unicode names, the code page of the names
// and the 64-bit sizes.
struct HeaderFields {
    uint8_t level = 0;
    std::string baseName;                          // levels 0 and 1: the name field
    std::optional<std::string> fileName;           // extended header 0x01
    std::optional<std::string> folderName;         // 0x02, 0xFF between folders
    std::optional<std::u16string> unicodeFileName; // 0x44, UTF-16LE
    std::optional<std::u16string> unicodeFolderName; // 0x45, UTF-16LE
    std::optional<uint32_t> codePage;              // 0x46, a Windows code page
    std::optional<uint8_t> dosAttributes;          // level 0's field, 0x40, OS/2's 0x7F
    std::optional<uint64_t> packedSize;            // 0x42, 64-bit sizes
    std::optional<uint64_t> size;
};

// Reads the fields of one whole header: the bytes from its first byte to the
// start of its data, level 1's extended headers included. An extended header
// that does not fit ends the walk; what was read before stays.
HeaderFields parseHeaderFields(std::string_view raw);

} // namespace archivers::lzh
