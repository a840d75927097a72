/*
 * Reads just enough of the ZIP, CAB and RAR headers to recover each entry's DOS attribute byte and
 * unpacked size, the place of data packed by old methods, and the target of a RAR 5 file copy.
 * readDosEntries picks the parser by format, and for RAR the signature then picks the header
 * version. The parsers read through one FileBytes, which bounds each read by the file's size, and
 * append to one list in the order they walk; only ZIP sorts first. A header that cannot be
 * followed ends the walk, and the entries gathered before it stay.
 */
#include "DosAttributes.h"

#include <algorithm>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/LittleEndian.h"

namespace archivers {
namespace {

// A crafted archive may hold millions of empty headers; past this many the
// remaining entries keep the attributes made from their mode.
constexpr size_t kMaxEntries = 1u << 20;

// Borrows the descriptor and never closes it. The size is taken once, at construction, and bounds
// the later reads.
class FileBytes {
public:
    explicit FileBytes(int fd) : m_fd(fd)
    {
        // When fstat fails or this is no regular file, the size stays 0: a read of one byte or
        // more then gives nothing, and the parsers find no entries.
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            m_size = uint64_t(st.st_size);
    }

    uint64_t size() const { return m_size; }

    // Exactly count bytes at offset, or nothing.
    std::optional<std::string> read(uint64_t offset, size_t count) const
    {
        // Written as a subtraction because offset + count could wrap. With a size of 100, offset
        // 90 and count 20, 20 > 10 gives nothing. Checking before the string is made also keeps a
        // length claimed by a header from allocating more than the file holds.
        if (offset > m_size || count > m_size - offset)
            return std::nullopt;
        std::string bytes(count, '\0');
        size_t done = 0;
        while (done < count) {
            // pread may give fewer bytes than asked for, so the loop goes on from done. An error
            // or an early end drops the whole read, so callers never see a part padded with NULs.
            const ssize_t n = pread(m_fd, bytes.data() + done, count - done, off_t(offset + done));
            if (n <= 0)
                return std::nullopt;
            done += size_t(n);
        }
        return bytes;
    }

private:
    int m_fd;
    uint64_t m_size = 0;
};

// The index is not checked, so callers first make sure the header is long enough. The cast makes a
// byte 0xFF 255 and not -1 where char is signed.
uint8_t u8(const std::string &b, size_t at) { return uint8_t(b[at]); }

// ---- ZIP: the central directory says which system made each entry; for
// DOS, OS/2, NTFS and VFAT the low byte of the external attributes is DOS's.

bool zipHostKeepsDosBits(uint8_t host)
{
    return host == 0 || host == 6 || host == 10 || host == 14;
}

// Shrink (1), reduce (2 to 5), implode (6) and deflate64 (9).
bool isOldZipMethod(uint16_t method)
{
    return (method >= 1 && method <= 6) || method == 9;
}

// Where the data of the entry whose local header is at offset begin.
std::optional<uint64_t> zipDataOffset(const FileBytes &file, uint64_t offset)
{
    const auto local = file.read(offset, 30);
    if (!local || local->compare(0, 4, "PK\x03\x04") != 0)
        return std::nullopt;
    // The lengths of name and extra field come from the local header, since its extra field may
    // differ from the central directory's. For a header at 100, a name of 8 bytes and an extra
    // field of 12, the data begin at 100 + 30 + 8 + 12 = 150.
    return offset + 30 + le::u16(*local, 26) + le::u16(*local, 28);
}

void readZip(const FileBytes &file, std::vector<DosEntry> &entries)
{
    constexpr size_t kEndSize = 22;
    // The end record is 22 bytes and a comment of at most 65535, so it starts within the last
    // 65557 bytes. A shorter file is read whole.
    const uint64_t tail = std::min<uint64_t>(file.size(), kEndSize + 0xFFFF);
    const auto end = file.read(file.size() - tail, size_t(tail));
    if (!end || end->size() < kEndSize)
        return;
    // Searches backwards from the last place where 22 bytes still fit, so the fixed fields read
    // below lie inside the buffer.
    const size_t endAt = end->rfind(std::string("PK\x05\x06", 4), end->size() - kEndSize);
    if (endAt == std::string::npos)
        return;
    const uint16_t count = le::u16(*end, endAt + 10);
    const uint32_t directorySize = le::u32(*end, endAt + 12);
    const uint32_t directoryAt = le::u32(*end, endAt + 16);
    // ZIP64 and archives with bytes in front are left to libarchive alone.
    if (count == 0xFFFF || directoryAt == 0xFFFFFFFF)
        return;
    const auto directory = file.read(directoryAt, directorySize);
    if (!directory)
        return;
    std::vector<std::pair<uint32_t, DosEntry>> byOffset;
    size_t at = 0;
    for (uint16_t i = 0; i < count; ++i) {
        // Leaves the loop rather than the function: the entries read so far must still be sorted
        // and handed over.
        if (at + 46 > directory->size() || directory->compare(at, 4, "PK\x01\x02") != 0)
            break;
        DosEntry entry;
        const uint32_t size = le::u32(*directory, at + 24);
        // All ones means that the real size stands in a ZIP64 extra field, which is not read here,
        // so the size stays unknown rather than wrong.
        if (size != 0xFFFFFFFF)
            entry.size = size;
        if (zipHostKeepsDosBits(u8(*directory, at + 5)))
            entry.attributes = u8(*directory, at + 38);
        const uint16_t method = le::u16(*directory, at + 10);
        // Only the old methods cost a second read, at the local header. If that header cannot be
        // read, the entry is still listed, without oldMethod.
        const auto dataAt = isOldZipMethod(method) ? zipDataOffset(file, le::u32(*directory, at + 42)) : std::nullopt;
        if (dataAt)
            entry.oldMethod = OldMethodEntry{*dataAt, le::u32(*directory, at + 20), size, le::u32(*directory, at + 16),
                                             method, le::u16(*directory, at + 8)};
        byOffset.emplace_back(le::u32(*directory, at + 42), entry);
        // Name, extra field and comment follow the 46 fixed bytes, so a name of 8 alone makes a
        // step of 54. A step past the directory's end is caught by the check at the top of the
        // loop.
        at += 46 + size_t(le::u16(*directory, at + 28)) + le::u16(*directory, at + 30) + le::u16(*directory, at + 32);
    }
    // The directory may be in another order than the local headers: offsets 500, 0, 200 come out
    // as 0, 200, 500. Entries that share an offset keep their directory order.
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[offset, entry] : byOffset)
        entries.push_back(entry);
}

// ---- CAB: every file entry holds DOS attributes (0x80 marks a UTF-8 name).

void readCab(const FileBytes &file, std::vector<DosEntry> &entries)
{
    const auto header = file.read(0, 36);
    if (!header || header->compare(0, 4, "MSCF") != 0)
        return;
    uint64_t at = le::u32(*header, 16);
    const uint16_t count = le::u16(*header, 28);
    for (uint16_t i = 0; i < count; ++i) {
        // 16 bytes of fields, then a name of at most 256 bytes and its NUL.
        const auto fields = file.read(at, 16);
        if (!fields)
            return;
        // The subtraction cannot wrap, since the 16 bytes before the name were just read. Near the
        // end of the file fewer than 257 bytes are asked for, as read gives all or nothing.
        const auto name = file.read(at + 16, size_t(std::min<uint64_t>(257, file.size() - (at + 16))));
        const size_t nul = name ? name->find('\0') : std::string::npos;
        if (nul == std::string::npos)
            return;
        entries.push_back({le::u32(*fields, 0), uint8_t(le::u16(*fields, 14) & 0x7F)});
        // A name of 5 bytes makes a step of 16 + 5 + 1 = 22.
        at += 16 + nul + 1;
    }
}

// ---- RAR 4: file headers keep the host system and its attributes.

bool rarHostKeepsDosBits(uint8_t host)
{
    return host <= 2; // MS-DOS, OS/2, Win32
}

// Packed by RAR 1.5 or 2.x (unpack versions 15, 20, 26); 0x30 is stored.
bool isOldRarMethod(uint8_t unpackVersion, uint8_t method)
{
    return (unpackVersion == 15 || unpackVersion == 20 || unpackVersion == 26) && method != 0x30;
}

void readRar4(const FileBytes &file, std::vector<DosEntry> &entries)
{
    constexpr uint8_t kMain = 0x73, kFile = 0x74, kEnd = 0x7B;
    constexpr uint16_t kHasAddSize = 0x8000, kLarge = 0x0100, kEncryptedHeaders = 0x0080;
    uint64_t at = 7;
    while (entries.size() < kMaxEntries) {
        const auto block = file.read(at, 7);
        if (!block)
            return;
        const uint8_t type = u8(*block, 2);
        const uint16_t flags = le::u16(*block, 3);
        const uint16_t size = le::u16(*block, 5);
        // The size counts the 7 bytes just read, so a smaller one is malformed and could keep the
        // walk from moving on.
        if (type == kEnd || size < 7)
            return;
        const auto header = file.read(at, size);
        if (!header)
            return;
        // With encrypted headers, the blocks after the main one cannot be read as plain fields.
        if (type == kMain && (flags & kEncryptedHeaders))
            return;
        uint64_t data = 0;
        if (type == kFile) {
            // The fixed fields end with the attributes at 28 to 31.
            if (size < 32)
                return;
            data = le::u32(*header, 7);
            uint64_t unpacked = le::u32(*header, 11);
            // The high halves of both sizes lie at 32 to 39, hence the 40 bytes. A high half of 1
            // over a low half of 0 gives 4 GiB.
            if ((flags & kLarge) && size >= 40) {
                data |= uint64_t(le::u32(*header, 32)) << 32;
                unpacked |= uint64_t(le::u32(*header, 36)) << 32;
            }
            DosEntry entry{unpacked, std::nullopt};
            if (rarHostKeepsDosBits(u8(*header, 15)))
                entry.attributes = uint8_t(le::u32(*header, 28));
            // The packed data start right after the header. The two zeros fill the places where
            // ZIP puts its method and flags.
            if (isOldRarMethod(u8(*header, 24), u8(*header, 25)))
                entry.oldMethod = OldMethodEntry{at + size, data, unpacked, le::u32(*header, 16), 0, 0};
            entries.push_back(entry);
        } else if ((flags & kHasAddSize) && size >= 11) {
            data = le::u32(*header, 7);
        }
        // Each step must move forward and end within the file, so a size that wraps back or runs
        // past the end stops the walk.
        const uint64_t next = at + size + data;
        if (next <= at || next > file.size())
            return;
        at = next;
    }
}

// ---- RAR 5: numbers are variable-length; Windows is host 0.

struct VintReader {
    const std::string &bytes;
    size_t at = 0;
    // Once cleared it stays so, which lets callers make several reads and check once, before they
    // use the values.
    bool ok = true;
    // Seven bits a byte, lowest first, with the high bit set while more follow: 0x80 0x01 gives 0
    // + (1 << 7) = 128. Input that ends early, or a tenth byte that still asks for more, clears ok
    // and gives 0.
    uint64_t next()
    {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size())
                break;
            const uint8_t b = uint8_t(bytes[at++]);
            value |= uint64_t(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return value;
        }
        ok = false;
        return 0;
    }
    void skip(size_t count)
    {
        if (count > bytes.size() - std::min(at, bytes.size()))
            ok = false;
        at += count;
    }
};

// The entry a RAR 5 "file copy" redirection (extra record 5, type 5) names:
// its data are that entry's, which libarchive 3.6 leaves out.
std::optional<std::string> rar5FileCopyTarget(const std::string &extraArea)
{
    constexpr uint64_t kRedirection = 5, kFileCopy = 5;
    VintReader r{extraArea};
    while (r.ok && r.at < extraArea.size()) {
        // The size counts what follows the size field itself, so the record runs from start to
        // start + size.
        const uint64_t size = r.next();
        const size_t start = r.at;
        if (!r.ok || size > extraArea.size() - start)
            return std::nullopt;
        const std::string record = extraArea.substr(start, size_t(size));
        VintReader fields{record};
        if (fields.next() == kRedirection && fields.next() == kFileCopy) {
            fields.next(); // flags
            const uint64_t length = fields.next();
            if (!fields.ok || length == 0 || length > record.size() - fields.at)
                return std::nullopt;
            return record.substr(fields.at, size_t(length));
        }
        // Goes to the record's end however much of it was read, so records of other types are
        // passed over whole.
        r.at = start + size_t(size);
    }
    return std::nullopt;
}

void readRar5(const FileBytes &file, std::vector<DosEntry> &entries)
{
    constexpr uint64_t kFile = 2, kEncryption = 4, kEnd = 5;
    constexpr uint64_t kHasExtra = 0x0001, kHasData = 0x0002;
    constexpr uint64_t kFileHasTime = 0x0002, kFileHasCrc = 0x0004, kFileSizeUnknown = 0x0008;
    uint64_t at = 8;
    while (entries.size() < kMaxEntries) {
        // A CRC, then the header's size in at most three bytes (2 MiB).
        const auto prefix = file.read(at, size_t(std::min<uint64_t>(7, file.size() - std::min(at, file.size()))));
        if (!prefix || prefix->size() < 5)
            return;
        // Starts after the 4 bytes of the CRC. When the number is read, sizeReader.at is also
        // where the header begins, 5 to 7 bytes past at.
        VintReader sizeReader{*prefix, 4};
        const uint64_t headerSize = sizeReader.next();
        if (!sizeReader.ok || headerSize == 0 || headerSize > (2u << 20))
            return;
        const auto header = file.read(at + sizeReader.at, size_t(headerSize));
        if (!header)
            return;
        VintReader r{*header};
        const uint64_t type = r.next();
        const uint64_t flags = r.next();
        // The extra size stands before the data size, and each is present only when its flag is
        // set, so the order of these reads matters.
        const uint64_t extra = (flags & kHasExtra) ? r.next() : 0;
        const uint64_t data = (flags & kHasData) ? r.next() : 0;
        if (!r.ok || type == kEnd || type == kEncryption)
            return;
        if (type == kFile) {
            const uint64_t fileFlags = r.next();
            const uint64_t unpacked = r.next();
            const uint64_t attributes = r.next();
            // Time and CRC are plain 4-byte fields, not variable-length numbers. They must be
            // skipped when present, or the host would be read from the wrong place.
            if (fileFlags & kFileHasTime)
                r.skip(4);
            if (fileFlags & kFileHasCrc)
                r.skip(4);
            r.next(); // compression
            const uint64_t host = r.next();
            if (!r.ok)
                return;
            DosEntry entry;
            if ((fileFlags & kFileSizeUnknown) == 0)
                entry.size = unpacked;
            if (host == 0)
                entry.attributes = uint8_t(attributes);
            if (extra <= header->size()) {
                // The extra area is the tail of the header: with 60 bytes of header and 20 of
                // extra it starts at 40. A size of 0 gives an empty area and no target.
                entry.copyOf = rar5FileCopyTarget(header->substr(header->size() - size_t(extra)));
                if (entry.copyOf)
                    entry.size.reset(); // libarchive gives such an entry no size
            }
            entries.push_back(entry);
        }
        const uint64_t next = at + sizeReader.at + headerSize + data;
        if (next <= at || next > file.size())
            return;
        at = next;
    }
}

void readRar(const FileBytes &file, std::vector<DosEntry> &entries)
{
    const auto signature = file.read(0, 8);
    if (!signature)
        return;
    // The signatures hold a NUL, so their lengths are given; a plain C string would end there.
    // They part at the seventh byte, 0 or 1, and RAR 5 has one byte more, hence the starts at 7
    // and 8.
    if (signature->compare(0, 7, std::string("Rar!\x1A\x07\x00", 7)) == 0)
        readRar4(file, entries);
    else if (signature->compare(0, 8, std::string("Rar!\x1A\x07\x01\x00", 8)) == 0)
        readRar5(file, entries);
}

} // namespace

std::vector<DosEntry> readDosEntries(int fd, ArchiveFormat format)
{
    const FileBytes file(fd);
    std::vector<DosEntry> entries;
    switch (format) {
    case ArchiveFormat::Zip: readZip(file, entries); break;
    case ArchiveFormat::Cab: readCab(file, entries); break;
    case ArchiveFormat::Rar: readRar(file, entries); break;
    case ArchiveFormat::Tar: break;
    }
    return entries;
}

} // namespace archivers
