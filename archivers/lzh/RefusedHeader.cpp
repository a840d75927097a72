/*
 * Reads a header directly from the file and accepts it only in the few shapes that methodGiven
 * knows. The common first 22 bytes choose the level, and levelZeroOrOne or levelTwo then reads the
 * whole header, checks it and fills in what depends on the level. parseHeaderFields supplies the
 * names from those bytes, and readRefusedHeader adds the method, size and level at the end. A
 * failure at any step gives nothing.
 */
#include "RefusedHeader.h"

#include <ctime>
#include <string>

#include <lha_file_header.h>
#include <unistd.h>

#include "LzhHeaderFields.h"
#include "platform/LittleEndian.h"

namespace archivers::lzh {
namespace {

// Reaches through the level byte at 20 and the name length byte at 21.
constexpr size_t kCommonSize = 22;
// Level 2 headers are at most this long; level 1 is held to the same.
constexpr size_t kMaxHeaderSize = 64 * 1024;
constexpr uint8_t kCommonExtended = 0x00;

std::optional<std::string> readAt(int fd, uint64_t fileSize, uint64_t offset, size_t size)
{
    // Written as a subtraction so that a huge offset plus size cannot wrap past the check.
    if (offset > fileSize || size > fileSize - offset)
        return std::nullopt;
    std::string bytes(size, '\0');
    if (pread(fd, bytes.data(), size, off_t(offset)) != ssize_t(size))
        return std::nullopt;
    return bytes;
}

// The bitwise CRC-16 with the reflected polynomial 0xA001 and a start value of 0; the single byte
// 0x01 gives 0xC0C1.
uint16_t crc16(const std::string &bytes)
{
    uint16_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? uint16_t(crc >> 1 ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

// An MS-DOS date and time, taken as local time, as lhasa takes it.
int64_t dosTime(uint32_t stamp)
{
    if (stamp == 0)
        return 0;
    tm fields{};
    // Seconds are stored halved, so a stored 15 means 30. Further down, the month goes from
    // 1-based to 0-based, and the year from counting from 1980 to counting from 1900.
    fields.tm_sec = int(stamp << 1 & 0x3E);
    fields.tm_min = int(stamp >> 5 & 0x3F);
    fields.tm_hour = int(stamp >> 11 & 0x1F);
    fields.tm_mday = int(stamp >> 16 & 0x1F);
    fields.tm_mon = int(stamp >> 21 & 0x0F) - 1;
    fields.tm_year = 80 + int(stamp >> 25 & 0x7F);
    // Leaves it to mktime to find out whether daylight saving time applied.
    fields.tm_isdst = -1;
    const time_t t = mktime(&fields);
    return t == time_t(-1) ? 0 : int64_t(t);
}

// Levels 0 and 1: the base header with its byte sum; level 1's extended
// headers follow it and are counted in its packed size.
std::optional<LhasaHeader> levelZeroOrOne(int fd, uint64_t fileSize, uint64_t offset, const std::string &common)
{
    const uint8_t level = uint8_t(common[20]);
    const size_t baseSize = size_t(uint8_t(common[0])) + 2;
    const size_t nameLength = uint8_t(common[21]);
    auto raw = readAt(fd, fileSize, offset, baseSize);
    // After the name come 2 bytes of CRC and, at level 1, also the OS byte and the 2-byte size of
    // the first extended header. A level 1 name of 8 bytes thus needs a base header of at least 35
    // bytes.
    if (!raw || baseSize < kCommonSize + nameLength + (level == 1 ? 5 : 2))
        return std::nullopt;
    // The sum leaves out the first two bytes, the size and the sum itself, and wraps at 256.
    uint8_t sum = 0;
    for (size_t k = 2; k < baseSize; ++k)
        sum = uint8_t(sum + uint8_t((*raw)[k]));
    if (sum != uint8_t(common[1]))
        return std::nullopt;
    LhasaHeader header;
    header.crc = le::u16(*raw, kCommonSize + nameLength);
    header.writeTime = dosTime(le::u32(*raw, 15));
    if (level == 1) {
        header.os = uint8_t((*raw)[kCommonSize + nameLength + 2]);
        // raw grows by one extended header each time, so its last two bytes are always the size of
        // the next. The minimum of 3 guarantees progress, and the length limit bounds how much a
        // long chain can read.
        for (size_t next = le::u16(*raw, baseSize - 2); next != 0; next = le::u16(*raw, raw->size() - 2)) {
            auto extended = next >= 3 && raw->size() + next <= kMaxHeaderSize
                                ? readAt(fd, fileSize, offset + raw->size(), next)
                                : std::nullopt;
            if (!extended)
                return std::nullopt;
            *raw += *extended;
        }
    }
    // A packed size of 1000 with 40 bytes of extended headers leaves 960 bytes of data. At level 0
    // nothing follows the base header, so nothing is taken off.
    const uint32_t packed = le::u32(*raw, 7);
    if (packed < raw->size() - baseSize)
        return std::nullopt;
    header.packedSize = packed - (raw->size() - baseSize);
    header.raw = std::move(*raw);
    return header;
}

// Level 2: one header of the size its first field gives, its CRC in the
// common extended header (computed with that field zero).
std::optional<LhasaHeader> levelTwo(int fd, uint64_t fileSize, uint64_t offset, const std::string &common)
{
    const size_t size = le::u16(common, 0);
    // Below 26 bytes there would be no room for the first extended size at 24.
    auto raw = size >= 26 ? readAt(fd, fileSize, offset, size) : std::nullopt;
    if (!raw)
        return std::nullopt;
    for (size_t at = 26, next = le::u16(*raw, 24); next >= 3 && at + next <= raw->size();
         at += next, next = le::u16(*raw, at - 2)) {
        if (uint8_t((*raw)[at]) == kCommonExtended && next >= 5) {
            // The CRC is computed on a copy, as the stored value is still needed for the
            // comparison and raw is handed on unchanged.
            std::string zeroed = *raw;
            zeroed[at + 1] = zeroed[at + 2] = '\0';
            if (crc16(zeroed) != le::u16(*raw, at + 1))
                return std::nullopt;
        }
    }
    LhasaHeader header;
    header.os = uint8_t((*raw)[23]);
    header.packedSize = le::u32(*raw, 7);
    header.crc = le::u16(*raw, 21);
    // Level 2 stores Unix seconds, so dosTime is not used here.
    header.writeTime = le::u32(*raw, 15);
    header.raw = std::move(*raw);
    return header;
}

// What lhasa refuses and this reads; method is the stored one.
std::optional<std::string> methodGiven(const std::string &method, const LhasaHeader &header,
                                       const HeaderFields &fields, uint32_t size)
{
    // A Unicode name does not count here; the last case below depends on that.
    const bool noFileName = fields.baseName.empty() && (!fields.fileName || fields.fileName->empty());
    if (method == "-lh0-" && header.os == LHA_OS_TYPE_AMIGA && size == 0 && header.packedSize == 0 &&
        fields.folderName && noFileName)
        return "-lhd-";
    // A "|" would make it a Unix link, which lhasa reads when it is whole.
    const std::string name = fields.baseName + fields.fileName.value_or("") + fields.folderName.value_or("");
    if (method == "-lhd-" && !noFileName && name.find('|') == std::string::npos)
        return method;
    if (method != "-lhd-" && noFileName && fields.unicodeFileName && !fields.unicodeFileName->empty())
        return method;
    return std::nullopt;
}

} // namespace

std::optional<LhasaHeader> readRefusedHeader(int fd, uint64_t fileSize, uint64_t offset)
{
    const auto common = readAt(fd, fileSize, offset, kCommonSize);
    if (!common || !looksLikeHeader(reinterpret_cast<const unsigned char *>(common->data()), common->size()))
        return std::nullopt;
    const uint8_t level = uint8_t((*common)[20]);
    // Level 3 and above give nothing.
    auto header = level <= 1 ? levelZeroOrOne(fd, fileSize, offset, *common)
                  : level == 2 ? levelTwo(fd, fileSize, offset, *common)
                               : std::nullopt;
    if (!header)
        return std::nullopt;
    const HeaderFields fields = parseHeaderFields(header->raw);
    // The method is the five characters from byte 2 on, such as "-lh5-"; the unpacked size is at
    // byte 11.
    const auto method = methodGiven(common->substr(2, 5), *header, fields, le::u32(*common, 11));
    if (!method)
        return std::nullopt;
    header->method = *method;
    header->size = le::u32(*common, 11);
    header->level = level;
    return header;
}

} // namespace archivers::lzh
