#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace archivers {

// One archive entry as a reader found it, before it becomes a record.
struct EntryInfo {
    std::string name; // UTF-8, "/" between folders
    uint64_t size = 0;
    uint64_t packedSize = 0;
    uint32_t crc = 0;
    std::optional<int64_t> writeTime; // UTC seconds since 1970
    std::optional<int64_t> createTime;
    std::optional<int64_t> accessTime;
    int attribute = 0x20;
    bool isFolder = false;
    bool isRegular = true; // false for links, devices and other kinds never written out
    bool encrypted = false;
    std::string hardLinkTarget; // for a hard link: the name of the entry whose data it shares
};

} // namespace archivers
