/*
 * Serves ARJ entries to the caller from a single forward cursor over the archive's headers. After
 * open has placed the cursor past the main header, both next and extract move it through
 * nextHeader. Extraction first collects the remaining headers and stages the compressed entries in
 * one arj run, then calls the handler for the wanted entries in archive order. Stored entries
 * bypass arj and come straight from the archive.
 */
#include "ArjSource.h"

#include <algorithm>
#include <map>
#include <optional>

#include <sys/stat.h>

#include "ArjHeaders.h"
#include "ArchiveBounds.h"
#include "ArjStaging.h"
#include "ByteIo.h"
#include "TargetFolder.h"
#include "UniqueFd.h"

namespace archivers {
namespace {

using arj::HeaderReader;

constexpr uint8_t kStored = 0;

class ArjSource : public EntrySource {
public:
    bool open(const std::string &path) override
    {
        m_path = path;
        m_fd = openRegularFile(path.c_str());
        struct stat st {};
        if (!m_fd.valid() || fstat(m_fd.get(), &st) != 0)
            return false;
        // The reader uses the descriptor m_fd owns, and the size taken here bounds its later
        // reads.
        m_reader.emplace(m_fd.get(), uint64_t(st.st_size));
        auto start = m_reader->findMainHeader();
        if (!start)
            return false;
        m_next = *start;
        return true;
    }

    int next(EntryInfo &entry) override
    {
        arj::StagedEntry staged;
        if (!nextHeader(staged))
            return 1;
        entry = arj::entryInfo(staged.header);
        return 0;
    }

    bool extract(const std::vector<bool> &wanted, const EntryHandler &handler) override
    {
        std::vector<std::pair<EntryInfo, arj::StagedEntry>> all;
        std::map<size_t, arj::StagedEntry> files;
        arj::StagedEntry staged;
        // Staging stops where the byte bound would; the writer then refuses the rest.
        uint64_t budget = m_reader ? writeBound(m_reader->fileSize()) : 0;
        // Indexes count from the cursor, so they match the archive's order only when no next()
        // call has moved it before.
        for (size_t index = 0; nextHeader(staged); ++index) {
            EntryInfo info = arj::entryInfo(staged.header);
            bool stage = index < wanted.size() && wanted[index] && info.isRegular && !info.encrypted &&
                         staged.header.method != kStored;
            // An entry that doesn't fit is left out without ending the staging: with a budget of
            // 100 and sizes 60, 50 and 30, the first and third are staged and 10 is left.
            if (stage && info.size <= budget) {
                budget -= info.size;
                files.emplace(index, staged);
            } else if (stage) {
                m_overBound = true;
            }
            all.emplace_back(std::move(info), staged);
        }
        arj::ArjStaging staging;
        // Without files to stage arj isn't started, so archives of stored entries need no arj at
        // all.
        bool stagedOk = files.empty() || (m_reader && staging.run(*m_reader, files));
        bool ok = true;
        for (size_t index = 0; index < all.size(); ++index) {
            if (index >= wanted.size() || !wanted[index])
                continue;
            const EntryInfo &info = all[index].first;
            const arj::StagedEntry &entry = all[index].second;
            // Nothing is read until the handler calls this. It refers to locals of this loop, so
            // it must not be kept beyond the handler call.
            DataReader data = [&, index](const ChunkSink &sink) {
                if (entry.header.method == kStored)
                    return copyStored(entry, sink);
                return stagedOk && copyStaged(staging, index, info.crc, sink);
            };
            const EntryAnswer answer = handler(index, info, data);
            if (answer == EntryAnswer::StopPass)
                break;
            // A failed entry makes the whole result false, but the later ones still get their
            // turn.
            ok = ok && answer == EntryAnswer::Done;
        }
        return ok;
    }

    bool overBound() const override { return m_overBound; }

private:
    // Reads local headers until one of an entry kind we list; false at the end or on a bad block.
    bool nextHeader(arj::StagedEntry &staged)
    {
        while (m_reader && !m_ended) {
            std::string basic;
            uint64_t after = 0;
            if (m_reader->readBlock(m_next, basic, after) != HeaderReader::Block::Header)
                break;
            auto header = arj::parseLocalHeader(basic);
            if (!header)
                break;
            // The cursor moves on before the type is looked at, so skipped kinds are passed over
            // with their data. Data at 156 with 1000 compressed bytes put the next block at 1156;
            // a size reaching past the end of the file makes the next readBlock fail and ends the
            // listing.
            m_next = after + header->compressedSize;
            if (header->fileType != arj::Binary && header->fileType != arj::Text && header->fileType != arj::Folder)
                continue;
            staged = {std::move(*header), after};
            return true;
        }
        // The end is remembered, so later calls return at once.
        m_ended = true;
        return false;
    }

    // Stored data need no arj: copied straight from the archive, CRC checked at the end.
    bool copyStored(const arj::StagedEntry &entry, const ChunkSink &sink) const
    {
        // Stored data are not packed, so differing sizes mean a damaged header.
        if (entry.header.compressedSize != entry.header.originalSize)
            return false;
        char buffer[64 * 1024];
        uint64_t offset = entry.dataOffset;
        uint32_t left = entry.header.compressedSize;
        uint32_t crc = 0;
        while (left > 0) {
            uint32_t chunk = std::min<uint32_t>(left, sizeof buffer);
            if (!m_reader || !m_reader->readAt(offset, buffer, chunk) || !sink(buffer, chunk))
                return false;
            crc = arj::crc32(buffer, chunk, crc);
            offset += chunk;
            left -= chunk;
        }
        // The sink already has all bytes by now; false tells the caller that what it wrote is bad.
        // An empty entry passes only with a stored CRC of 0.
        return crc == entry.header.crc;
    }

    static bool copyStaged(const arj::ArjStaging &staging, size_t index, uint32_t crc, const ChunkSink &sink)
    {
        // Here the CRC is checked before the sink gets its first byte. An entry that was never
        // staged has no file and fails here.
        UniqueFd fd(staging.openStaged(index, crc));
        return fd.valid() && streamFile(fd.get(), sink);
    }

    std::string m_path;
    UniqueFd m_fd;
    std::optional<HeaderReader> m_reader;
    uint64_t m_next = 0;
    bool m_ended = false;
    bool m_overBound = false;
};

} // namespace

std::unique_ptr<EntrySource> makeArjSource()
{
    return std::make_unique<ArjSource>();
}

} // namespace archivers
