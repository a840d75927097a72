/*
 * Decides whether 128 bytes are a MacBinary header belonging to a given entry. Fixed zero bytes,
 * the name, the total size and the modification time must all agree, and one mismatch gives
 * nothing. The result is the length of the fork to keep, which is 0 when both forks are empty.
 */
#include "MacBinary.h"

#include <algorithm>

namespace archivers::lzh {
namespace {

constexpr size_t kNameLengthAt = 0x01;
constexpr size_t kNameAt = 0x02;
constexpr size_t kNameRoom = 63;
constexpr size_t kDataForkAt = 0x53;
constexpr size_t kResourceForkAt = 0x57;
constexpr size_t kModifiedAt = 0x5F;
constexpr size_t kCommentLengthAt = 0x63;
constexpr size_t kMacBinary2At = 0x65;
// Mac OS counts seconds from 1904 in local time; the LZH header from 1970 in UTC.
constexpr int64_t kMacEpochOffset = 2082844800;
constexpr int64_t kWidestZoneOffset = 14 * 3600;

// Going through uint8_t keeps bytes from 0x80 up from being sign-extended.
uint32_t bigEndian(std::string_view bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

bool allZero(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

} // namespace

std::optional<uint64_t> macBinaryForkLength(std::string_view header, const MacEntry &entry)
{
    if (header.size() < kMacBinaryHeaderSize || header[0] != 0 || header[0x4A] != 0 || header[0x52] != 0 ||
        !allZero(header.substr(kCommentLengthAt, 2)) ||
        !allZero(header.substr(kMacBinary2At, kMacBinaryHeaderSize - kMacBinary2At)))
        return std::nullopt;
    const size_t nameLength = uint8_t(header[kNameLengthAt]);
    // The length is tested first, since the padding length would wrap for a name over 63 bytes.
    if (nameLength > kNameRoom || header.substr(kNameAt, nameLength) != entry.fileName ||
        !allZero(header.substr(kNameAt + nameLength, kNameRoom - nameLength)))
        return std::nullopt;
    // 64 bits keep the sum below from wrapping. A data fork of 300 bytes alone needs an entry size
    // of 512: 300 + 128 + 127 = 555, rounded down to a multiple of 128.
    const uint64_t dataFork = bigEndian(header, kDataForkAt);
    const uint64_t resourceFork = bigEndian(header, kResourceForkAt);
    // The forks follow the header, padded to a multiple of 128 bytes.
    if (entry.size != ((dataFork + resourceFork + kMacBinaryHeaderSize + 0x7F) & ~uint64_t(0x7F)))
        return std::nullopt;
    const int64_t modified = int64_t(bigEndian(header, kModifiedAt)) - kMacEpochOffset;
    if (modified < 0 || (modified > entry.writeTime ? modified - entry.writeTime : entry.writeTime - modified) >
                            kWidestZoneOffset)
        return std::nullopt;
    return dataFork > 0 ? dataFork : resourceFork;
}

} // namespace archivers::lzh
