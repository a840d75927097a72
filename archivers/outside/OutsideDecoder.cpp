/*
 * Gets an entry's bytes from outside decoders, spools them into a file in a temporary folder and
 * reads that file back to the caller once it has passed the header's check. An entry with a ZIP
 * method is first tried as a one-entry ZIP built here; if that fails, or for other entries, it is
 * picked out of the archive by index. Both routes end in runInto, which recreates one output file
 * under a fixed name, so an object can serve one decode at a time. The listing behind the indexes
 * is fetched on first need and kept.
 */
#include "OutsideDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ArchiveBounds.h"
#include "ByteIo.h"
#include "ChildProcess.h"
#include "LsarListing.h"
#include "platform/LittleEndian.h"

namespace archivers::outside {
namespace {

// lsar's listing of an archive: a few hundred bytes an entry.
constexpr size_t kMaxListing = 64u << 20;
// The archive as unar and lsar see it: the descriptor they get as 3.
constexpr const char *kArchiveSeen = "/dev/fd/3";
constexpr const char *kStagedZip = "in.zip";
constexpr const char *kDecoded = "out";

// Reads with pread, so the offset of from stays where it was. A short read is fine, as the loop
// goes on from what came; a read of nothing while size is above 0 means the file ends inside the
// range and fails the copy.
bool copyRange(int from, uint64_t offset, uint64_t size, int to)
{
    char buffer[64 * 1024];
    while (size > 0) {
        const ssize_t n = pread(from, buffer, size_t(std::min<uint64_t>(size, sizeof buffer)), off_t(offset));
        if (n <= 0 || !writeAll(to, buffer, size_t(n)))
            return false;
        offset += uint64_t(n);
        size -= uint64_t(n);
    }
    return true;
}

// The header fields a ZIP entry of one file named "0" shares between its
// local and central headers, from "version needed" to the extra field's size.
std::string zipFields(const OldMethodEntry &entry)
{
    std::string fields;
    le::append16(fields, 20);                        // version needed
    le::append16(fields, entry.zipFlags & 0x0006u);  // implode's dictionary and trees; no data descriptor
    le::append16(fields, entry.zipMethod);
    le::append16(fields, 0);                         // time
    le::append16(fields, 0x21);                      // date: 1980-01-01
    le::append32(fields, entry.crc);
    le::append32(fields, uint32_t(entry.packedSize));
    le::append32(fields, uint32_t(entry.size));
    le::append16(fields, 1);                         // name length
    le::append16(fields, 0);                         // extra field length
    return fields;
}

// A ZIP that holds the entry's packed data alone, named "0".
bool stageZip(int archive, const OldMethodEntry &entry, int out)
{
    std::string local = "PK\x03\x04" + zipFields(entry) + "0";
    std::string central = "PK\x01\x02";
    le::append16(central, 20); // made by
    central += zipFields(entry);
    le::append16(central, 0);  // comment length
    le::append16(central, 0);  // disk
    le::append16(central, 0);  // internal attributes
    le::append32(central, 0);  // external attributes
    le::append32(central, 0);  // local header offset
    central += "0";
    std::string end = "PK\x05\x06";
    // Two 16-bit fields at once: this disk's number and that of the disk where the central
    // directory starts.
    le::append32(end, 0);
    le::append16(end, 1);
    le::append16(end, 1);
    le::append32(end, uint32_t(central.size()));
    // Where the central header begins: the local header takes 4 + 26 + 1 = 31 bytes, so 1000
    // packed bytes put it at 1031.
    le::append32(end, uint32_t(local.size() + entry.packedSize));
    le::append16(end, 0);
    return writeAll(out, local.data(), local.size()) && copyRange(archive, entry.dataOffset, entry.packedSize, out) &&
           writeAll(out, central.data(), central.size()) && writeAll(out, end.data(), end.size());
}

// Wrong output passes a 16-bit CRC by chance once in 65,536 times, so the size must agree too; it
// is compared first, which spares reading a file of the wrong length.
bool matchesHeader(int decoded, const OldMethodEntry &entry)
{
    if (entry.check == DataCheck::Crc32)
        return crc32OfFile(decoded) == entry.crc;
    struct stat st {};
    return fstat(decoded, &st) == 0 && uint64_t(st.st_size) == entry.size && crc16OfFile(decoded) == entry.crc;
}

ChildLimits limitsWritingNoFile(uint64_t sizeOnDisk)
{
    ChildLimits limits = limitsForArchive(sizeOnDisk);
    limits.maxFileSize = 0; // what they decode comes through the pipe
    return limits;
}

} // namespace

OutsideDecoder::OutsideDecoder(int archiveFd, uint64_t sizeOnDisk)
    // A description of the file of its own, so that the children never move our reader's offset.
    : m_fd(::open(("/proc/self/fd/" + std::to_string(archiveFd)).c_str(), O_RDONLY | O_CLOEXEC)), m_size(sizeOnDisk)
{
    // An empty TMPDIR counts as unset. mkdtemp writes the real name over the X's in pattern; if it
    // fails, m_folder stays empty and decode refuses every entry.
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vemo-outside-XXXXXX";
    if (mkdtemp(pattern.data()))
        m_folder = pattern;
}

OutsideDecoder::~OutsideDecoder()
{
    if (!m_folder.empty())
        removeFolderTree(AT_FDCWD, m_folder.c_str());
}

bool OutsideDecoder::decode(const OldMethodEntry &entry, const ChunkSink &sink)
{
    if (!m_fd.valid() || m_folder.empty())
        return false;
    const bool decoded = entry.zipMethod != 0 ? decodeZip(entry) || decodeByIndex(entry) : decodeByIndex(entry);
    const std::string path = m_folder + "/" + kDecoded;
    UniqueFd file(decoded ? ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1);
    // The name goes, but the open descriptor still reaches the data, so streaming works and no
    // output is left for the next entry.
    unlink(path.c_str());
    return file.valid() && streamFile(file.get(), sink);
}

bool OutsideDecoder::runInto(const std::string &program, const std::vector<std::string> &argv, int input,
                             const OldMethodEntry &entry)
{
    const std::string path = m_folder + "/" + kDecoded;
    // O_EXCL fails on an existing name, and a failed 7z attempt leaves its output behind for the
    // unar attempt to meet.
    unlink(path.c_str());
    UniqueFd out(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (program.empty() || !out.valid())
        return false;
    // No more than the archive can hold, whatever its header says.
    uint64_t left = writeBound(m_size);
    // Output longer than the header's size could not pass matchesHeader here, so it is cut off
    // early. With a CRC-32 the size is not compared, and the archive's bound alone holds.
    if (entry.check == DataCheck::Crc16AndSize)
        left = std::min(left, entry.size);
    const ChunkSink stage = [&](const char *data, size_t size) {
        if (size > left)
            return false;
        left -= size;
        return writeAll(out.get(), data, size);
    };
    const ChildRun run{program, argv, m_folder, input, limitsWritingNoFile(m_size)};
    return runBounded(run, &stage) == 0 && matchesHeader(out.get(), entry);
}

bool OutsideDecoder::decodeZip(const OldMethodEntry &entry)
{
    const std::string staged = m_folder + "/" + kStagedZip;
    UniqueFd copy(::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    // The order matters: the copy is closed before 7z opens it, and a write error reported only at
    // close stops the run. release gives up ownership, so the descriptor is not closed twice.
    const bool ok = copy.valid() && entry.packedSize <= m_size && stageZip(m_fd.get(), entry, copy.get()) &&
                    ::close(copy.release()) == 0 &&
                    runInto(findProgram("7z"), {"7z", "x", "-so", "-bd", "-y", "--", staged}, -1, entry);
    unlink(staged.c_str());
    return ok;
}

bool OutsideDecoder::decodeByIndex(const OldMethodEntry &entry)
{
    const auto index = indexAt(entry.dataOffset);
    return index && runInto(findProgram("unar"),
                            {"unar", "-q", "-nr", "-o", "-", "-i", kArchiveSeen, std::to_string(*index)}, m_fd.get(),
                            entry);
}

std::optional<uint64_t> OutsideDecoder::indexAt(uint64_t dataOffset)
{
    if (!m_listed) {
        // Set before the attempt, so that a failed listing is not tried again for each entry.
        m_listed = true;
        const std::string lsar = findProgram("lsar");
        std::string listing;
        const ChunkSink collect = [&](const char *data, size_t size) {
            // Written as a subtraction so that the sum cannot overflow; listing never grows past
            // kMaxListing, so the difference cannot wrap either.
            if (size > kMaxListing - listing.size())
                return false;
            listing.append(data, size);
            return true;
        };
        const ChildRun run{lsar, {"lsar", "-j", "-nr", kArchiveSeen}, m_folder, m_fd.get(), limitsWritingNoFile(m_size)};
        if (!lsar.empty() && runBounded(run, &collect) == 0)
            m_indexes = readLsarListing(listing);
    }
    if (!m_indexes)
        return std::nullopt;
    const auto it = m_indexes->find(dataOffset);
    // UINT64_MAX in the map is treated as no index, just like an offset that was not listed.
    if (it == m_indexes->end() || it->second == UINT64_MAX)
        return std::nullopt;
    return it->second;
}

} // namespace archivers::outside
