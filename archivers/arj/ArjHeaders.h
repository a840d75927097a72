#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "EntryInfo.h"

// ARJ's headers: a main header, then per entry a local header and its data,
// then a header of size 0. Each header block is 0x60 0xEA, a 16-bit size, the
// basic header, its CRC-32 and any extended headers (size, bytes, CRC-32).
namespace archivers::arj {

constexpr size_t kMaxBasicHeader = 2600;
constexpr size_t kFixedHeader = 30;

enum HostOs : uint8_t { MsDos = 0, Unix = 2, Win95 = 10, WinNt = 11 };
enum Flags : uint8_t { Garbled = 0x01, Volume = 0x04, ExtFile = 0x08 };
enum FileType : uint8_t { Binary = 0, Text = 1, Main = 2, Folder = 3 };

struct LocalHeader {
    std::string basic; // the basic header as stored, for copying
    uint8_t firstHeaderSize = 0;
    uint8_t hostOs = 0;
    uint8_t flags = 0;
    uint8_t method = 0;
    uint8_t fileType = 0;
    uint32_t modified = 0;
    uint32_t compressedSize = 0;
    uint32_t originalSize = 0;
    uint32_t crc = 0;
    uint16_t accessMode = 0;
    uint32_t accessed = 0; // 0 where the header has no such field
    uint32_t created = 0;
    std::string rawName;
};

uint32_t crc32(const void *data, size_t size, uint32_t crc = 0);

// Reads files through a descriptor with pread, bounded by the file size.
class HeaderReader {
public:
    HeaderReader(int fd, uint64_t fileSize) : m_fd(fd), m_fileSize(fileSize) {}

    enum class Block { Header, End, Bad };
    // The basic header of the block at offset; after is where its data begin.
    Block readBlock(uint64_t offset, std::string &basic, uint64_t &after) const;
    // The offset just past the main header (after any self-extractor stub).
    std::optional<uint64_t> findMainHeader() const;
    uint64_t fileSize() const { return m_fileSize; }
    bool readAt(uint64_t offset, void *buffer, size_t size) const;

private:
    int m_fd;
    uint64_t m_fileSize;
};

std::optional<LocalHeader> parseLocalHeader(const std::string &basic);
EntryInfo entryInfo(const LocalHeader &header);

} // namespace archivers::arj
