/*
 * Streams the chosen entries of an archive to a callback in two passes, each with a source of its
 * own. readWithin lists the archive, marks the wanted entries by index and extracts them, while
 * EntryFeed passes the blocks on and charges them to a limit per entry and one for the whole call.
 * An entry's data calls are followed by a closing call without data that says how it ended, unless
 * the callback stops the read first. The feed's flags then decide the result code.
 */
#include "EntryReading.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "ArchiveBounds.h"
#include "EntryRecord.h"
#include "EntrySelection.h"
#include "Extraction.h"
#include "LocaleGuard.h"
#include "NameText.h"
#include "ReadDeadline.h"

namespace archivers {
namespace {

// A limit of 0 means none; as the largest value it drops out of each std::min.
uint64_t capOf(uint64_t value)
{
    return value == 0 ? UINT64_MAX : value;
}

// Hands the entries of one pass to the callback and keeps what the call
// reports: whether an entry failed, a bound ended the pass, or the callback
// stopped it.
class EntryFeed {
public:
    EntryFeed(const std::vector<EntryInfo> &entries, const ArcReadLimits &limits, uint64_t archiveBudget,
              ArcReadCallback callback, void *context)
        : m_entries(entries), m_maxEntry(capOf(limits.maxEntryBytes)), m_archiveLeft(archiveBudget),
          m_callback(callback), m_context(context), m_handed(entries.size(), false)
    {
    }

    // Index must lie within the listing. When the deadline has already passed, the pass ends
    // without any call for this entry.
    EntryAnswer take(size_t index, const EntryInfo &entry, const DataReader &data, const EntrySource &reader)
    {
        if (ReadDeadline::passed()) {
            m_limitReached = true;
            return EntryAnswer::StopPass;
        }
        m_handed[index] = true;
        const EntryInfo &listed = m_entries[index];
        // The chunk only points into this string, so the string must live until the closing call.
        const std::string name(recordName(listed));
        ArcEntryChunk chunk{index, name.c_str(), listed.size, 0, nullptr, 0, ARC_ENTRY_WHOLE};
        int end = ARC_ENTRY_WHOLE;
        // The second pass must find the same name at the same index, or data would go out under
        // another entry's name. A mismatch or an encrypted entry ends as failed with no data read.
        if (entry.name != listed.name || entry.encrypted || listed.encrypted) {
            end = ARC_ENTRY_FAILED;
        } else {
            uint64_t entryLeft = m_maxEntry;
            const bool whole = data([&](const char *bytes, size_t size) {
                if (ReadDeadline::passed()) {
                    end = ARC_ENTRY_ARCHIVE_LIMIT;
                    return false;
                }
                // Tells which limit cuts the block; a tie counts as the archive's. For a block of
                // 80 with 100 left for the entry and 60 for the archive, 60 are handed over and
                // the whole call ends. With 50 left for the entry instead, 50 are handed over and
                // only this entry is cut.
                const bool archiveCuts = m_archiveLeft < size && m_archiveLeft <= entryLeft;
                const size_t taken = size_t(std::min<uint64_t>(size, std::min(entryLeft, m_archiveLeft)));
                // An empty block makes no call. Nor does a block that comes when a limit is used
                // up: it goes straight to the cut below, so data that fit a limit exactly still
                // end as whole.
                if (taken > 0) {
                    chunk.data = bytes;
                    chunk.length = taken;
                    const int answer = m_callback(m_context, &chunk);
                    chunk.offset += taken;
                    entryLeft -= taken;
                    m_archiveLeft -= taken;
                    if (answer == ARC_READ_STOP) {
                        m_stopped = true;
                        return false;
                    }
                    if (answer == ARC_READ_SKIP_ENTRY) {
                        end = ARC_ENTRY_SKIPPED;
                        return false;
                    }
                }
                if (taken == size)
                    return true;
                end = archiveCuts ? ARC_ENTRY_ARCHIVE_LIMIT : ARC_ENTRY_CUT;
                return false;
            });
            // A callback that asked to stop gets no further call, not even the closing one.
            if (m_stopped)
                return EntryAnswer::StopPass;
            // A reader that failed at its bound or at the deadline ends the call, not just the entry.
            if (!whole && end == ARC_ENTRY_WHOLE)
                end = reader.overBound() || ReadDeadline::passed() ? ARC_ENTRY_ARCHIVE_LIMIT : ARC_ENTRY_FAILED;
        }
        return finish(chunk, end);
    }

    // The wanted entries the pass never reached (it ended on damage) end as failed.
    void endUnreached(const std::vector<bool> &wanted)
    {
        // Entries already handed to take had their ending there. The loop also ends when the
        // callback answers one of these calls with a stop.
        for (size_t index = 0; index < wanted.size() && !m_stopped; ++index) {
            if (!wanted[index] || m_handed[index])
                continue;
            const std::string name(recordName(m_entries[index]));
            ArcEntryChunk chunk{index, name.c_str(), m_entries[index].size, 0, nullptr, 0, ARC_ENTRY_FAILED};
            finish(chunk, ARC_ENTRY_FAILED);
        }
    }

    bool stopped() const { return m_stopped; }
    bool limitReached() const { return m_limitReached; }
    bool failed() const { return m_failed; }

private:
    // Makes the closing call, with chunk.offset at the count of bytes handed over. A failed entry
    // lets the pass go on; a reached archive limit or a stop ends it.
    EntryAnswer finish(ArcEntryChunk &chunk, int end)
    {
        chunk.data = nullptr;
        chunk.length = 0;
        chunk.end = end;
        m_failed = m_failed || end == ARC_ENTRY_FAILED;
        m_limitReached = m_limitReached || end == ARC_ENTRY_ARCHIVE_LIMIT;
        m_stopped = m_callback(m_context, &chunk) == ARC_READ_STOP;
        return m_stopped || m_limitReached ? EntryAnswer::StopPass : EntryAnswer::Done;
    }

    // A reference, so the listing must outlive the feed.
    const std::vector<EntryInfo> &m_entries;
    uint64_t m_maxEntry;
    uint64_t m_archiveLeft;
    ArcReadCallback m_callback;
    void *m_context;
    std::vector<bool> m_handed;
    bool m_stopped = false;
    bool m_limitReached = false;
    bool m_failed = false;
};

// Each entry as a handle's FindFirst "*.*" / FindNext and Get* calls give it.
void handListing(const std::vector<EntryInfo> &entries, ArcListCallback listed, void *context)
{
    // One record serves all entries and is overwritten on each round, so what the callback gets is
    // good only during its call. A missing time is given as 0.
    ArchiveEntryInfo record;
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntryInfo &entry = entries[i];
        fillRecord(entry, record);
        const ArcListedEntry item{i,
                                  &record,
                                  entry.size,
                                  localCreateTime(entry).value_or(0),
                                  localWriteTime(entry).value_or(0),
                                  localAccessTime(entry).value_or(0),
                                  entry.attribute};
        listed(context, &item);
    }
}

int readWithin(const PluginKind &kind, const std::string &path, const std::string &pattern,
               const ArcReadLimits &limits, ArcReadCallback callback, void *context, ArcListCallback listed)
{
    auto listing = kind.makeSource();
    if (!listing->open(path))
        return int(CommandResult::CannotOpenArchive);
    const std::vector<EntryInfo> entries = listEntries(*listing);
    // Must be asked before the source is released. A cut listing is not handed out, as it may lack
    // entries, but those found can still be extracted.
    const bool listingCut = listing->overBound() || ReadDeadline::passed();
    listing.reset();
    if (listed && !listingCut)
        handListing(entries, listed, context);
    // No pattern: every entry, even beside one named "*".
    std::vector<bool> wanted = pattern.empty() ? std::vector<bool>(entries.size(), true) : selectEntries(entries, pattern);
    bool any = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Folders, links and devices are dropped even when the pattern names them.
        wanted[i] = wanted[i] && entries[i].isRegular && !entries[i].isFolder;
        any = any || wanted[i];
    }
    // After a cut listing the wanted entry may lie beyond the cut, so the limit is reported rather
    // than a missing match.
    if (!any)
        return int(listingCut ? CommandResult::ByteLimitExceeded : CommandResult::NoMatchingEntry);
    auto reader = kind.makeSource();
    if (!reader->open(path))
        return int(CommandResult::CannotOpenArchive);
    // The caller can lower the bound that follows from the archive's size on disk, but not raise
    // it.
    const uint64_t budget = std::min(writeBound(sizeOnDisk(path.c_str())), capOf(limits.maxArchiveBytes));
    EntryFeed feed(entries, limits, budget, callback, context);
    reader->extract(wanted, [&](size_t index, const EntryInfo &entry, const DataReader &data) {
        return feed.take(index, entry, data, *reader);
    });
    // Entries left over because of a limit are not damaged, so only a pass that ended without one
    // reports them as failed.
    if (!feed.limitReached() && !reader->overBound())
        feed.endUnreached(wanted);
    // The order ranks the results: a stop by the callback, then a limit, then a failed entry. A
    // cut listing gives the limit's code even when each entry found was read whole.
    if (feed.stopped())
        return ARC_READ_STOPPED;
    if (feed.limitReached() || reader->overBound() || listingCut)
        return int(CommandResult::ByteLimitExceeded);
    return int(feed.failed() ? CommandResult::WriteFailed : CommandResult::Ok);
}

} // namespace

int readEntries(const PluginKind &kind, const char *archivePath, const char *pattern, const ArcReadLimits *limits,
                ArcReadCallback callback, void *context, ArcListCallback listed)
{
    if (archivePath == nullptr || *archivePath == '\0' || callback == nullptr)
        return int(CommandResult::BadCommandLine);
    try {
        LocaleGuard locale;
        const ArcReadLimits caps = limits ? *limits : ArcReadLimits{};
        // Set before the archive is opened and kept until the return, so that listing and
        // extraction share one time limit.
        const ReadDeadline deadline(caps.maxMilliseconds);
        // A null pattern becomes the empty one, which selects every regular entry.
        const std::string wanted = withSlashes(pattern ? pattern : "");
        return readWithin(kind, archivePath, wanted, caps, callback, context, listed);
    } catch (const std::bad_alloc &) {
        return int(CommandResult::OutOfMemory);
    }
}

} // namespace archivers
