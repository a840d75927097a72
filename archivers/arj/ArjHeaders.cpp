/*
 * Walks the header blocks of an ARJ archive and turns them into entry records. HeaderReader finds
 * the main header, and from the offset past it readBlock checks one block at a time and gives the
 * place where the entry's data begin. The basic header it returns goes through parseLocalHeader,
 * whose result entryInfo translates into host-neutral names, times and attributes. Reads go
 * through readAt, which keeps no position, so the caller holds the cursor and adds the compressed
 * size to reach the next block.
 */
#include "ArjHeaders.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "EntryRecord.h"
#include "NameText.h"
#include "platform/LittleEndian.h"

namespace archivers::arj {
namespace {

constexpr size_t kStubSearch = 256 * 1024;

// DOS date and time are local wall-clock time; give the UTC instant.
int64_t dosTimeToUtc(uint32_t dos)
{
    // 0x58215000 gives year 44 + 80 = 124, month 0, day 1 and hour 10, so 1 January 2024, 10:00
    // local time. A zero month or day is raised to the first, since mktime would otherwise roll
    // back into the month before. Seconds are stored halved, and tm_isdst of -1 lets mktime find
    // out whether summer time applied.
    tm fields{};
    fields.tm_year = int((dos >> 25) & 0x7F) + 80;
    fields.tm_mon = std::max(int((dos >> 21) & 0x0F) - 1, 0);
    fields.tm_mday = std::max(int((dos >> 16) & 0x1F), 1);
    fields.tm_hour = int((dos >> 11) & 0x1F);
    fields.tm_min = int((dos >> 5) & 0x3F);
    fields.tm_sec = int(dos & 0x1F) * 2;
    fields.tm_isdst = -1;
    return int64_t(mktime(&fields));
}

// ARJ for Unix stores Unix times; every other host stores DOS times.
int64_t storedTimeToUtc(uint32_t stored, uint8_t hostOs)
{
    return hostOs == Unix ? int64_t(stored) : dosTimeToUtc(stored);
}

bool hasDosAttributes(uint8_t hostOs)
{
    return hostOs != Unix;
}

} // namespace

uint32_t crc32(const void *data, size_t size, uint32_t crc)
{
    return uint32_t(::crc32_z(crc, static_cast<const Bytef *>(data), size));
}

bool HeaderReader::readAt(uint64_t offset, void *buffer, size_t size) const
{
    // Subtracting instead of adding offset and size keeps a huge offset from wrapping past the
    // check; the first test makes the subtraction valid.
    if (offset > m_fileSize || size > m_fileSize - offset)
        return false;
    auto *out = static_cast<char *>(buffer);
    while (size > 0) {
        ssize_t n = pread(m_fd, out, size, off_t(offset));
        if (n <= 0)
            return false;
        out += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

HeaderReader::Block HeaderReader::readBlock(uint64_t offset, std::string &basic, uint64_t &after) const
{
    unsigned char head[4];
    if (!readAt(offset, head, 4) || head[0] != 0x60 || head[1] != 0xEA)
        return Block::Bad;
    size_t size = le::u16(head, 2);
    if (size == 0)
        return Block::End;
    if (size < kFixedHeader || size > kMaxBasicHeader)
        return Block::Bad;
    // The CRC is read together with the header and cut off again once it matches, so callers get
    // only the basic header.
    basic.resize(size + 4);
    if (!readAt(offset + 4, basic.data(), basic.size()) ||
        crc32(basic.data(), size) != le::u32(basic, size))
        return Block::Bad;
    basic.resize(size);
    // With a 46-byte basic header at offset 100, the extended headers start at 154; if the size
    // there is 0, after becomes 156. Extended headers are skipped by size, their CRCs unread.
    uint64_t at = offset + 4 + size + 4;
    for (;;) {
        unsigned char extSize[2];
        if (!readAt(at, extSize, 2))
            return Block::Bad;
        at += 2;
        if (le::u16(extSize, 0) == 0)
            break;
        at += uint64_t(le::u16(extSize, 0)) + 4;
        if (at > m_fileSize)
            return Block::Bad;
    }
    after = at;
    return Block::Header;
}

std::optional<uint64_t> HeaderReader::findMainHeader() const
{
    std::vector<unsigned char> start(size_t(std::min<uint64_t>(m_fileSize, kStubSearch)));
    if (!readAt(0, start.data(), start.size()))
        return std::nullopt;
    // The two marker bytes can turn up by chance in a stub, so a hit counts only when its block
    // passes the CRC and its type is Main. The window limits where a header may start, not where
    // it ends, as readBlock reads from the file.
    for (size_t i = 0; i + 1 < start.size(); ++i) {
        if (start[i] != 0x60 || start[i + 1] != 0xEA)
            continue;
        std::string basic;
        uint64_t after = 0;
        if (readBlock(i, basic, after) == Block::Header && uint8_t(basic[6]) == Main)
            return after;
    }
    return std::nullopt;
}

std::optional<LocalHeader> parseLocalHeader(const std::string &basic)
{
    if (basic.size() < kFixedHeader)
        return std::nullopt;
    const auto b = le::bytesOf(basic);
    LocalHeader h;
    h.firstHeaderSize = b[0];
    // The name follows the first header, so that must end inside the basic header.
    if (h.firstHeaderSize < kFixedHeader || h.firstHeaderSize >= basic.size())
        return std::nullopt;
    h.hostOs = b[3];
    h.flags = b[4];
    h.method = b[5];
    h.fileType = b[6];
    h.modified = le::u32(b, 8);
    h.compressedSize = le::u32(b, 12);
    h.originalSize = le::u32(b, 16);
    h.crc = le::u32(b, 20);
    h.accessMode = le::u16(b, 26);
    // The two extra times fill bytes 34 to 41, hence 42.
    if (h.firstHeaderSize >= 42) {
        h.accessed = le::u32(b, 34);
        h.created = le::u32(b, 38);
    }
    size_t nameEnd = basic.find('\0', h.firstHeaderSize);
    if (nameEnd == std::string::npos)
        return std::nullopt;
    h.rawName = basic.substr(h.firstHeaderSize, nameEnd - h.firstHeaderSize);
    h.basic = basic;
    return h;
}

EntryInfo entryInfo(const LocalHeader &h)
{
    EntryInfo info;
    info.name = withSlashes(nameToUtf8(h.rawName));
    info.size = h.originalSize;
    info.packedSize = h.compressedSize;
    info.crc = h.crc;
    info.writeTime = storedTimeToUtc(h.modified, h.hostOs);
    if (h.created != 0)
        info.createTime = storedTimeToUtc(h.created, h.hostOs);
    if (h.accessed != 0)
        info.accessTime = storedTimeToUtc(h.accessed, h.hostOs);
    info.isFolder = h.fileType == Folder;
    // A part that goes on in the next volume holds its own data and CRC and
    // is written as `arj x` writes it; one continued from an earlier volume
    // has nothing to add to and is skipped, as arj skips it.
    info.isRegular = (h.fileType == Binary || h.fileType == Text) && (h.flags & ExtFile) == 0;
    info.encrypted = (h.flags & Garbled) != 0;
    if (hasDosAttributes(h.hostOs))
        info.attribute = (h.accessMode & 0x27) | (info.isFolder ? 0x10 : 0);
    else
        info.attribute = attributeFromMode(h.accessMode, info.isFolder);
    return info;
}

} // namespace archivers::arj
