#include "LzhEntries.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <lha_file_header.h>
#include <unistd.h>

#include "EntryRecord.h"
#include "LhasaHeader.h"
#include "LzhHeaderFields.h"
#include "LzhNames.h"
#include "RefusedHeader.h"

namespace archivers::lzh {
namespace {

constexpr uint64_t kSelfExtractorLimit = 256 * 1024;
// Each try reads one header; a stub full of look-alikes is not tried to its end.
constexpr int kMaxStartTries = 64;
// Self-extractors whose program holds something that passes for a header
// before the real first one (lhasa skips it the same way).
constexpr std::string_view kSampleHeaderMarkers[] = {"LhASFX V1.2,", "LHA-SFX"};
// Read-only, hidden, system and archive; the directory bit follows the entry's kind.
constexpr int kDosBitsKept = 0x27;
constexpr int kDirectoryBit = 0x10;
constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull;
constexpr uint64_t kFileTimeUnitsPerSecond = 10000000;

std::optional<LhasaHeader> readAnyHeader(int fd, uint64_t fileSize, uint64_t offset)
{
    auto header = readHeaderAt(fd, fileSize, offset);
    return header ? header : readRefusedHeader(fd, fileSize, offset);
}

std::string readPrefix(int fd, uint64_t size)
{
    std::string bytes(size_t(size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n <= 0)
            break;
        done += size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

std::optional<int64_t> unixTime(std::optional<uint64_t> fileTime)
{
    if (!fileTime || *fileTime < kFileTimeUnixEpoch)
        return std::nullopt;
    return int64_t((*fileTime - kFileTimeUnixEpoch) / kFileTimeUnitsPerSecond);
}

// Unix keeps a mode instead, and the Amiga its protection bits where DOS has
// its attributes.
int attributeOf(const LhasaHeader &header, const HeaderFields &fields, bool isFolder)
{
    if (fields.dosAttributes && header.os != LHA_OS_TYPE_UNIX && header.os != LHA_OS_TYPE_AMIGA)
        return (*fields.dosAttributes & kDosBitsKept) | (isFolder ? kDirectoryBit : 0);
    return attributeFromMode(header.unixMode.value_or(0), isFolder);
}

LzhEntry entryFrom(const LhasaHeader &header, const HeaderFields &fields, uint64_t dataOffset, uint64_t packedSize,
                   uint64_t fileSize)
{
    LzhEntry entry;
    EntryInfo &info = entry.info;
    info.isFolder = header.method == "-lhd-" && !header.symlink;
    info.isRegular = !info.isFolder && !header.symlink;
    info.name = entryName(fields, info.isFolder);
    // A Unix link is stored as "name|target".
    if (header.symlink)
        info.name = info.name.substr(0, info.name.find('|'));
    if (info.name.empty() || info.name == "/")
        info.name = info.isFolder ? "_/" : "_";
    info.size = fields.size.value_or(header.size);
    info.packedSize = packedSize;
    info.crc = header.crc;
    if (header.writeTime != 0)
        info.writeTime = header.writeTime;
    info.createTime = unixTime(header.windowsCreateTime);
    info.accessTime = unixTime(header.windowsAccessTime);
    info.attribute = attributeOf(header, fields, info.isFolder);

    PackedData &data = entry.data;
    data.method = header.method;
    data.offset = dataOffset;
    data.packedSize = std::min(packedSize, fileSize - dataOffset);
    data.size = info.size;
    data.crc = header.crc;
    if (header.os == LHA_OS_TYPE_MACOS)
        data.mac = MacEntry{header.fileName, info.size, header.writeTime};
    return entry;
}

} // namespace

std::optional<uint64_t> findFirstHeader(int fd, uint64_t fileSize)
{
    // Most archives start with their first header; only others are scanned.
    if (readAnyHeader(fd, fileSize, 0))
        return 0;
    const std::string prefix = readPrefix(fd, std::min(fileSize, kSelfExtractorLimit));
    const auto *bytes = reinterpret_cast<const unsigned char *>(prefix.data());
    int samplesToSkip = 0;
    int tries = 0;
    for (size_t at = 1; at < prefix.size(); ++at) {
        for (std::string_view marker : kSampleHeaderMarkers)
            if (prefix.compare(at, marker.size(), marker) == 0)
                samplesToSkip = 1;
        if (!looksLikeHeader(bytes + at, prefix.size() - at))
            continue;
        if (samplesToSkip > 0) {
            --samplesToSkip;
            continue;
        }
        if (readAnyHeader(fd, fileSize, at))
            return at;
        if (++tries >= kMaxStartTries)
            break;
    }
    return std::nullopt;
}

std::optional<LzhEntry> EntryWalk::next()
{
    if (m_ended)
        return std::nullopt;
    const auto header = readAnyHeader(m_fd, m_fileSize, m_next);
    if (!header) {
        m_ended = true;
        return std::nullopt;
    }
    const HeaderFields fields = parseHeaderFields(header->raw);
    // lhasa read the whole header from the file, so its data start within it.
    const uint64_t dataOffset = m_next + header->raw.size();
    const uint64_t packedSize = fields.packedSize.value_or(header->packedSize);
    // The header is at least 22 bytes long, so the walk always moves on.
    m_next = packedSize > m_fileSize - dataOffset ? m_fileSize : dataOffset + packedSize;
    return entryFrom(*header, fields, dataOffset, packedSize, m_fileSize);
}

} // namespace archivers::lzh
