#include "LibarchiveSource.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include "ArchiveBounds.h"
#include "CompressedInput.h"
#include "DosAttributes.h"
#include "EntryRecord.h"
#include "NameText.h"
#include "OutsideDecoder.h"
#include "ReadProgress.h"
#include "UniqueFd.h"
#include "ZipReduce.h"
#include "platform/LittleEndian.h"

namespace archivers {
namespace {

constexpr size_t kBlockSize = 64 * 1024;
// libarchive asks to retry after skipping damage; each retry moves on, but not forever.
constexpr int kMaxRetries = 1000;
// A .bz2 or .Z keeps no size: it is counted by decompressing, up to this much;
// beyond it the size is given as 0 (unknown), so that the listing stays quick.
constexpr uint64_t kMaxCountedRawSize = 256ull << 20;
// Read-only, hidden, system and archive; the directory bit follows the entry's kind.
constexpr int kDosBitsKept = 0x27;
constexpr int kDirectoryBit = 0x10;

struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

std::string lowered(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The suffix of a file compressed alone (".gz", ".bz2", ".z", ".xz"), or "".
std::string singleCompressionSuffix(const std::string &path)
{
    const std::string lower = lowered(path);
    for (const char *suffix : {".gz", ".bz2", ".z", ".xz"}) {
        std::string s = suffix;
        if (lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0)
            return s;
    }
    return {};
}

std::string baseName(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compression is left to CompressedInput: no filter is registered here.
void supportFormat(archive *a, ArchiveFormat format)
{
    switch (format) {
    case ArchiveFormat::Zip:
        // No hdrcharset for ZIP and CAB: with it, a name that is not CP932
        // comes back as nothing; without it the raw bytes come through to
        // nameToUtf8, which also keeps unflagged UTF-8 names right. Names
        // flagged UTF-8 are converted by libarchive either way.
        archive_read_support_format_zip(a);
        break;
    case ArchiveFormat::Cab:
        archive_read_support_format_cab(a);
        break;
    case ArchiveFormat::Tar:
        archive_read_support_format_tar(a);
        break;
    case ArchiveFormat::Rar:
        // RAR 4 turns every 0x5C byte into "/" before converting, which breaks
        // CP932 names whose second byte is 0x5C; the raw bytes are repaired instead.
        archive_read_support_format_rar(a);
        archive_read_support_format_rar5(a);
        break;
    }
}

// A name as libarchive gives it (its UTF-8 form where it has one, else the
// stored bytes) in the form every entry name takes.
std::string convertedName(const char *utf8, const char *raw, ArchiveFormat format)
{
    if (utf8)
        return withSlashes(utf8);
    if (raw == nullptr)
        return {};
    return withSlashes(nameToUtf8(format == ArchiveFormat::Rar ? restoreCp932Backslashes(raw) : std::string(raw)));
}

std::string entryName(archive_entry *e, ArchiveFormat format)
{
    return convertedName(archive_entry_pathname_utf8(e), archive_entry_pathname(e), format);
}

bool hasName(archive_entry *e)
{
    const char *utf8 = archive_entry_pathname_utf8(e);
    const char *raw = archive_entry_pathname(e);
    return (utf8 && *utf8) || (raw && *raw);
}

// libarchive's ZIP and RAR readers mark the access time as set even where
// the archive keeps none, and give 1970-01-01 00:00:00 UTC for it.
bool accessTimeIsFiller(archive_entry *e, ArchiveFormat format)
{
    return (format == ArchiveFormat::Zip || format == ArchiveFormat::Rar) && archive_entry_atime(e) == 0 &&
           archive_entry_atime_nsec(e) == 0;
}

EntryInfo entryInfo(archive_entry *e, ArchiveFormat format)
{
    EntryInfo info;
    info.name = entryName(e, format);
    info.size = archive_entry_size_is_set(e) && archive_entry_size(e) > 0 ? uint64_t(archive_entry_size(e)) : 0;
    if (archive_entry_mtime_is_set(e))
        info.writeTime = archive_entry_mtime(e);
    if (archive_entry_birthtime_is_set(e))
        info.createTime = archive_entry_birthtime(e);
    if (archive_entry_atime_is_set(e) && !accessTimeIsFiller(e, format))
        info.accessTime = archive_entry_atime(e);
    const auto type = archive_entry_filetype(e);
    info.isFolder = type == AE_IFDIR;
    info.isRegular = type == AE_IFREG && archive_entry_hardlink(e) == nullptr;
    if (archive_entry_hardlink(e) != nullptr)
        info.hardLinkTarget = convertedName(archive_entry_hardlink_utf8(e), archive_entry_hardlink(e), format);
    info.attribute = attributeFromMode(archive_entry_perm(e), info.isFolder);
    info.encrypted = archive_entry_is_encrypted(e) != 0;
    return info;
}

class LibarchiveSource : public EntrySource {
public:
    explicit LibarchiveSource(ArchiveFormat format) : m_format(format) {}

    bool open(const std::string &path) override
    {
        m_path = path;
        m_raw = false;
        if (!openReader())
            return tryRawFile();
        m_dosEntries = readDosEntries(m_fd.get(), m_format);
        m_dosIndex = 0;
        const int first = readHeader(m_pending, true);
        if (first < 0 || (first == 1 && !namesATar()))
            return tryRawFile();
        m_hasPending = true;
        return true;
    }

    int next(EntryInfo &entry) override
    {
        if (m_hasPending) {
            m_hasPending = false;
            if (m_pendingResult != 0)
                return m_pendingResult;
            entry = m_pending;
            return 0;
        }
        return readHeader(entry, m_listing);
    }

    std::optional<ReadMark> mark() const override { return m_mark; }

    bool extract(const std::vector<bool> &wanted, const EntryHandler &handler) override
    {
        if (!openReader())
            return false;
        m_listing = false;
        m_dosEntries = readDosEntries(m_fd.get(), m_format);
        m_dosIndex = 0;
        bool ok = true;
        EntryInfo entry;
        ReadProgress progress;
        // Entries are counted as the listing counted them, up to the last wanted one.
        for (size_t index = 0; index < wanted.size() && !m_dataFailed; ++index) {
            if (nextUsableEntry(*this, progress, entry) != 0)
                break;
            const DosEntry *own = pairedDosEntry(entry);
            if (!wanted[index])
                continue;
            const std::optional<OldMethodEntry> oldMethod = own ? own->oldMethod : std::nullopt;
            const DataReader data = [&](const ChunkSink &sink) {
                if (!oldMethod)
                    return readData(sink);
                if (isReduceMethod(oldMethod->zipMethod))
                    return readReducedEntry(m_fd.get(), *oldMethod, sink);
                return outsideDecoder().decode(*oldMethod, sink);
            };
            const EntryAnswer answer = handler(index, entry, data);
            if (answer == EntryAnswer::StopPass)
                break;
            ok = ok && answer == EntryAnswer::Done;
        }
        return ok;
    }

    bool overBound() const override { return m_input && m_input->overBudget(); }

private:
    // libarchive takes a zero block for the end of an empty tar, so a file
    // compressed alone whose content starts with one (a disk image) would
    // list nothing; only "x.tar.gz" and the like are taken for an empty tar.
    bool namesATar() const
    {
        const std::string suffix = singleCompressionSuffix(m_path);
        const std::string inner = lowered(m_path.substr(0, m_path.size() - suffix.size()));
        return suffix.empty() || (inner.size() > 4 && inner.compare(inner.size() - 4, 4, ".tar") == 0);
    }

    // A file compressed alone is one entry, its data the decoded stream.
    bool tryRawFile()
    {
        if (m_format != ArchiveFormat::Tar || singleCompressionSuffix(m_path).empty())
            return false;
        m_raw = true;
        if (!openReader() || !m_input)
            return false;
        m_pending = rawEntry(true);
        m_pendingResult = 0;
        m_hasPending = true;
        m_rawGiven = true;
        return true;
    }

    bool openReader()
    {
        m_reader.reset();
        m_input.reset();
        m_mark.reset();
        m_rawGiven = false;
        m_fd = openRegularFile(m_path.c_str());
        if (!m_fd.valid())
            return false;
        m_hasPending = false;
        m_dataFailed = false;
        struct stat st {};
        const uint64_t size = fstat(m_fd.get(), &st) == 0 ? uint64_t(st.st_size) : 0;
        if (m_format == ArchiveFormat::Tar)
            m_input = CompressedInput::open(m_fd.get(), readBound(size));
        if (m_raw)
            return m_input != nullptr;
        m_reader.reset(archive_read_new());
        if (!m_reader)
            return false;
        supportFormat(m_reader.get(), m_format);
        const int r = m_input ? m_input->openReader(m_reader.get())
                              : archive_read_open_fd(m_reader.get(), m_fd.get(), kBlockSize);
        return r == ARCHIVE_OK;
    }

    // 0 with an entry, 1 at the end, kUnusableEntry for a header libarchive
    // could not use, -1 on an error that ends the archive.
    int readHeader(EntryInfo &entry, bool forListing)
    {
        if (m_raw) {
            if (m_rawGiven)
                return 1;
            m_rawGiven = true;
            entry = rawEntry(forListing);
            return 0;
        }
        archive_entry *e = nullptr;
        int r = ARCHIVE_RETRY;
        for (int tries = 0; r == ARCHIVE_RETRY && tries < kMaxRetries; ++tries)
            r = archive_read_next_header(m_reader.get(), &e);
        m_pendingResult = r == ARCHIVE_EOF ? 1 : 0;
        if (r == ARCHIVE_EOF)
            return 1;
        if (r == ARCHIVE_RETRY || r < ARCHIVE_FAILED || e == nullptr)
            return -1;
        m_mark = ReadMark{uint64_t(archive_read_header_position(m_reader.get())),
                          uint64_t(archive_filter_bytes(m_reader.get(), -1)), r == ARCHIVE_OK};
        // A failed header that still names an entry is listed (its data will
        // not come); one that names nothing is passed over.
        if (r == ARCHIVE_FAILED && !hasName(e)) {
            m_pendingResult = kUnusableEntry;
            return kUnusableEntry;
        }
        entry = entryInfo(e, m_format);
        m_declaredSize = archive_entry_size_is_set(e) ? std::optional<uint64_t>(uint64_t(archive_entry_size(e)))
                                                      : std::nullopt;
        m_sparse = archive_entry_sparse_count(e) > 0;
        if (forListing)
            applyDosAttributes(entry);
        // push_back rather than assigning "_": GCC 12 warns falsely (-Wrestrict) on the assignment.
        if (entry.name.empty())
            entry.name.push_back('_');
        return 0;
    }

    // The archive's own record of the entry, paired with libarchive's entries
    // in order; once a size disagrees the pairing is lost for the rest.
    const DosEntry *pairedDosEntry(const EntryInfo &entry)
    {
        if (m_dosIndex >= m_dosEntries.size())
            return nullptr;
        const DosEntry &dos = m_dosEntries[m_dosIndex++];
        if (dos.size && *dos.size != entry.size) {
            m_dosEntries.clear();
            return nullptr;
        }
        return &dos;
    }

    // The archive's own DOS bits, where it keeps them; else the mode's bits
    // stay. A RAR 5 file copy becomes a hard link to the entry it repeats.
    void applyDosAttributes(EntryInfo &entry)
    {
        const DosEntry *dos = pairedDosEntry(entry);
        if (dos && dos->attributes)
            entry.attribute = (*dos->attributes & kDosBitsKept) | (entry.isFolder ? kDirectoryBit : 0);
        if (dos && dos->copyOf && entry.hardLinkTarget.empty()) {
            entry.hardLinkTarget = withSlashes(*dos->copyOf);
            entry.isRegular = false;
        }
    }

    outside::OutsideDecoder &outsideDecoder()
    {
        if (!m_outside)
            m_outside = std::make_unique<outside::OutsideDecoder>(m_fd.get(), sizeOnDisk(m_path.c_str()));
        return *m_outside;
    }

    EntryInfo rawEntry(bool forListing)
    {
        EntryInfo info;
        std::string name = baseName(m_path);
        info.name = nameToUtf8(name.substr(0, name.size() - singleCompressionSuffix(m_path).size()));
        struct stat st {};
        if (fstat(m_fd.get(), &st) == 0) {
            info.writeTime = st.st_mtime;
            info.packedSize = uint64_t(st.st_size);
        }
        if (forListing)
            info.size = rawSize(st);
        return info;
    }

    // gzip keeps the size (modulo 2^32) in its last four bytes; the others must be read.
    uint64_t rawSize(const struct stat &st)
    {
        if (singleCompressionSuffix(m_path) == ".gz" && st.st_size >= 18) {
            unsigned char tail[4];
            if (pread(m_fd.get(), tail, 4, st.st_size - 4) == 4)
                return le::u32(tail, 0);
        }
        uint64_t total = 0;
        bool whole = readData([&](const char *, size_t size) {
            total += size;
            return total <= kMaxCountedRawSize;
        });
        return whole || total <= kMaxCountedRawSize ? total : 0;
    }

    bool readData(const ChunkSink &sink)
    {
        if (m_raw)
            return readDecoded(sink);
        std::array<char, kBlockSize> buffer;
        uint64_t given = 0;
        for (;;) {
            la_ssize_t n = archive_read_data(m_reader.get(), buffer.data(), buffer.size());
            if (n == 0)
                return endOfData(given, sink);
            if (n < 0) {
                // libarchive's CAB reader (3.6) is left without its data block
                // after a failed read and crashes on the next header; stop there.
                m_dataFailed = m_format == ArchiveFormat::Cab;
                return false;
            }
            given += uint64_t(n);
            if (!sink(buffer.data(), size_t(n)))
                return false;
        }
    }

    // Data that end cleanly short of the entry's size. A RAR entry's data go
    // on in a volume we were not given. libarchive gives no zeros for a hole
    // at the end of a sparse entry when no data block follows it (a file that
    // is all hole): they are added up to the size.
    bool endOfData(uint64_t given, const ChunkSink &sink)
    {
        if (!m_declaredSize || given >= *m_declaredSize)
            return true;
        if (m_format == ArchiveFormat::Rar)
            return false;
        static const std::array<char, kBlockSize> zeros{};
        while (m_sparse && given < *m_declaredSize) {
            const size_t part = size_t(std::min<uint64_t>(zeros.size(), *m_declaredSize - given));
            if (!sink(zeros.data(), part))
                return false;
            given += part;
        }
        return true;
    }

    bool readDecoded(const ChunkSink &sink)
    {
        for (;;) {
            const void *data = nullptr;
            const ssize_t n = m_input->read(&data);
            if (n <= 0)
                return n == 0;
            if (!sink(static_cast<const char *>(data), size_t(n)))
                return false;
        }
    }

    ArchiveFormat m_format;
    std::string m_path;
    bool m_raw = false;
    bool m_rawGiven = false;
    bool m_listing = true; // false once extract() reads: no sizes counted, no DOS bits paired
    UniqueFd m_fd;
    std::unique_ptr<CompressedInput> m_input; // declared before the reader, which reads from it
    ArchivePtr m_reader;
    std::optional<ReadMark> m_mark;
    std::optional<uint64_t> m_declaredSize; // the current entry's size, as its header gives it
    bool m_sparse = false;
    EntryInfo m_pending;
    bool m_hasPending = false;
    int m_pendingResult = 0;
    bool m_dataFailed = false;
    std::vector<DosEntry> m_dosEntries;
    size_t m_dosIndex = 0;
    std::unique_ptr<outside::OutsideDecoder> m_outside;
};

} // namespace

std::unique_ptr<EntrySource> makeLibarchiveSource(ArchiveFormat format)
{
    return std::make_unique<LibarchiveSource>(format);
}

} // namespace archivers
