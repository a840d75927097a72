/*
 * Fills the fixed-size listing record from an EntryInfo and works out its local times and
 * attribute bits. Times stay in seconds: localWallClock shifts a UTC instant by the zone's offset,
 * and fillRecord has the result packed into DOS date and time fields. The record is zeroed first,
 * so whatever cannot be filled reads as zero.
 */
#include "EntryRecord.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

#include "NameText.h"

namespace archivers {
namespace {

constexpr size_t kNameBytes = sizeof(ArchiveEntryInfo::szFileName) - 1;

// local is already shifted to wall-clock time, so gmtime_r splits it without applying the zone
// twice.
void fillDosDateTime(int64_t local, ArchiveEntryInfo &record)
{
    time_t t = static_cast<time_t>(local);
    tm fields{};
    // tm_year counts from 1900 and the DOS year has seven bits from 1980, so 80 to 207 fit;
    // outside that the fields stay zero.
    if (gmtime_r(&t, &fields) == nullptr || fields.tm_year < 80 || fields.tm_year > 207)
        return;
    // 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 0x586F.
    record.wDate = static_cast<uint16_t>(((fields.tm_year - 80) << 9) | ((fields.tm_mon + 1) << 5) | fields.tm_mday);
    record.wTime = static_cast<uint16_t>((fields.tm_hour << 11) | (fields.tm_min << 5) | (fields.tm_sec / 2));
}

} // namespace

int64_t localWallClock(int64_t utcSeconds)
{
    time_t t = static_cast<time_t>(utcSeconds);
    tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return utcSeconds;
    return utcSeconds + local.tm_gmtoff;
}

std::optional<int64_t> localWriteTime(const EntryInfo &entry)
{
    if (!entry.writeTime)
        return std::nullopt;
    return localWallClock(*entry.writeTime);
}

std::optional<int64_t> localCreateTime(const EntryInfo &entry)
{
    return entry.createTime ? std::optional(localWallClock(*entry.createTime)) : localWriteTime(entry);
}

std::optional<int64_t> localAccessTime(const EntryInfo &entry)
{
    return entry.accessTime ? std::optional(localWallClock(*entry.accessTime)) : localWriteTime(entry);
}

void fillRecord(const EntryInfo &entry, ArchiveEntryInfo &record)
{
    std::memset(&record, 0, sizeof record);
    record.dwOriginalSize = static_cast<uint32_t>(entry.size);
    record.dwCompressedSize = static_cast<uint32_t>(entry.packedSize);
    record.dwCRC = entry.crc;
    // Packed size in thousandths of the original: 250 of 1000 bytes gives 250. An empty entry
    // keeps 0, which avoids dividing by zero.
    if (entry.size > 0)
        record.wRatio = static_cast<uint16_t>(std::min<uint64_t>(entry.packedSize * 1000 / entry.size, 0xFFFF));
    if (auto local = localWriteTime(entry))
        fillDosDateTime(*local, record);
    std::string_view name = recordName(entry);
    std::memcpy(record.szFileName, name.data(), name.size());
}

std::string_view recordName(const EntryInfo &entry)
{
    return truncateUtf8(entry.name, kNameBytes);
}

int attributeFromMode(unsigned mode, bool isFolder)
{
    int attribute = isFolder ? 0x10 : 0x20;
    if ((mode & S_IWUSR) == 0 && mode != 0)
        attribute |= 0x01;
    return attribute;
}

} // namespace archivers
