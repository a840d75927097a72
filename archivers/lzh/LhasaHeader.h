#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace archivers::lzh {

// One entry header as liblhasa decodes it, copied out of the library.
struct LhasaHeader {
    std::string method;    // "-lh5-"; LHARK's own -lh7- is "-lk7-"
    std::string raw;       // the header's bytes, up to where its data begin
    std::string fileName;  // lhasa's file name (no folder), for the MacBinary test
    uint64_t packedSize = 0;
    uint64_t size = 0;
    uint16_t crc = 0;
    uint8_t level = 0;
    uint8_t os = 0;
    int64_t writeTime = 0; // UTC seconds; 0 where the header keeps none
    std::optional<uint64_t> windowsCreateTime, windowsAccessTime; // FILETIME
    std::optional<unsigned> unixMode;
    bool symlink = false;
};

// Whether the bytes at a header's start name a method lhasa takes for one
// (its own test, so that lhasa starts reading right there).
bool looksLikeHeader(const unsigned char *bytes, size_t size);

// The header lhasa reads at offset, or nothing when it reads none there.
std::optional<LhasaHeader> readHeaderAt(int fd, uint64_t fileSize, uint64_t offset);

} // namespace archivers::lzh
