#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace archivers::lzh {

// MacLHA may put a MacBinary header (128 bytes of Mac OS file data) before a
// file's contents inside the packed data. It has no magic number, so it is
// told by its fields agreeing with the LZH header, as lhasa tells it; the
// contents extracted are then the data fork, or the resource fork when the
// data fork is empty.
constexpr size_t kMacBinaryHeaderSize = 128;

struct MacEntry {
    std::string fileName; // the LZH header's file name, as stored
    uint64_t size = 0;    // the unpacked size, MacBinary header included
    int64_t writeTime = 0; // UTC seconds
};

// The length of the fork to keep, or nothing when header is no MacBinary
// header for this entry.
std::optional<uint64_t> macBinaryForkLength(std::string_view header, const MacEntry &entry);

} // namespace archivers::lzh
