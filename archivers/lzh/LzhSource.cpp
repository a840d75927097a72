/*
 * Offers an LZH archive as an EntrySource. open finds the first header and sets up the listing
 * walk, which next advances and mark reports on. extract starts a walk of its own from the same
 * first header, so it neither depends on nor disturbs how far the listing has come.
 */
#include "LzhSource.h"

#include <optional>

#include <sys/stat.h>

#include "LzhEntries.h"
#include "OutsideDecoder.h"
#include "UniqueFd.h"

namespace archivers {
namespace {

using lzh::EntryWalk;

class LzhSource : public EntrySource {
public:
    bool open(const std::string &path) override
    {
        m_fd = openRegularFile(path.c_str());
        struct stat st {};
        if (!m_fd.valid() || fstat(m_fd.get(), &st) != 0)
            return false;
        m_fileSize = uint64_t(st.st_size);
        m_start = lzh::findFirstHeader(m_fd.get(), m_fileSize);
        if (!m_start)
            return false;
        m_listing.emplace(m_fd.get(), m_fileSize, *m_start);
        return true;
    }

    int next(EntryInfo &entry) override
    {
        if (!m_listing)
            return 1;
        // Taken before the walk moves on, so that mark gives the header of the entry returned here
        // and not of the one after it.
        m_headerOffset = m_listing->position();
        auto next = m_listing->next();
        if (!next)
            return 1;
        entry = std::move(next->info);
        return 0;
    }

    // The walk always moves past the header it read, so identical entries in
    // a row are entries, not a reader that is stuck.
    std::optional<ReadMark> mark() const override
    {
        if (!m_listing)
            return std::nullopt;
        return ReadMark{.headerOffset = m_headerOffset, .bytesConsumed = m_listing->position()};
    }

    bool extract(const std::vector<bool> &wanted, const EntryHandler &handler) override
    {
        if (!m_start)
            return false;
        EntryWalk walk(m_fd.get(), m_fileSize, *m_start);
        bool ok = true;
        // The index counts headers from the first, so unwanted entries are walked too, but their
        // data is not read.
        for (size_t index = 0; index < wanted.size(); ++index) {
            auto entry = walk.next();
            if (!entry)
                break;
            if (!wanted[index])
                continue;
            const lzh::PackedData &data = entry->data;
            const EntryAnswer answer = handler(index, entry->info, [&](const ChunkSink &sink) {
                return readData(data, sink) == lzh::DataResult::Whole;
            });
            if (answer == EntryAnswer::StopPass)
                break;
            // One failed entry makes the whole result false, yet the entries after it are still
            // handled.
            ok = ok && answer == EntryAnswer::Done;
        }
        return ok;
    }

private:
    lzh::DataResult readData(const lzh::PackedData &data, const ChunkSink &sink)
    {
        // The outside decoder is used just for methods that canDecode denies and decodedOutside
        // accepts.
        if (lzh::canDecode(data.method) || !lzh::decodedOutside(data.method))
            return lzh::readPackedData(m_fd.get(), data, sink);
        // Made when first needed, then kept for later entries.
        if (!m_outside)
            m_outside = std::make_unique<outside::OutsideDecoder>(m_fd.get(), m_fileSize);
        return lzh::readPackedDataOutside(*m_outside, data, sink);
    }

    // Declared before the walk and the decoder, which are given its bare descriptor, so it is
    // destroyed after them.
    UniqueFd m_fd;
    uint64_t m_fileSize = 0;
    std::optional<uint64_t> m_start;
    std::optional<EntryWalk> m_listing;
    uint64_t m_headerOffset = 0;
    std::unique_ptr<outside::OutsideDecoder> m_outside;
};

} // namespace

std::unique_ptr<EntrySource> makeLzhSource()
{
    return std::make_unique<LzhSource>();
}

} // namespace archivers
