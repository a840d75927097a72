/*
 * Runs an extract command in two passes over the archive. The first lists the entries, from which
 * the wanted ones are chosen and their hard links planned; the second, on a fresh reader, feeds
 * the data to an EntryWriter that writes below the target folder. Both passes must number entries
 * alike, since flags and link plan go by index. The writer's count is compared at the end with the
 * number expected.
 */
#include "Extraction.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "ArchiveBounds.h"
#include "ByteIo.h"
#include "CommandLine.h"
#include "EntrySelection.h"
#include "HardLinks.h"
#include "NameText.h"
#include "SafePath.h"
#include "TargetFolder.h"

namespace archivers {
namespace {

bool isWritable(const EntryInfo &entry)
{
    const bool kind = entry.isFolder || entry.isRegular || !entry.hardLinkTarget.empty();
    return kind && safeComponents(entry.name).has_value();
}

class EntryWriter {
public:
    EntryWriter(TargetFolder &target, uint64_t budget) : m_target(target), m_budget(budget) {}

    bool write(const EntryInfo &entry, const DataReader &data)
    {
        // Once the limit is hit, each later write is refused, so nothing more is added before the
        // command removes its output.
        if (m_overLimit)
            return false;
        auto parts = safeComponents(entry.name);
        if (!parts)
            return false;
        if (entry.isFolder)
            return count(m_target.makeFolder(*parts));
        // An encrypted entry is refused before a file is made; it still counts as expected, so the
        // command ends in WriteFailed.
        if (entry.encrypted)
            return false;
        WriteResult result = m_target.writeFile(*parts, data, entry.writeTime, m_budget);
        m_overLimit = result == WriteResult::OverLimit;
        return count(result == WriteResult::Written);
    }

    // A copy of a file written before, as a hard link is written.
    bool copy(const EntryInfo &entry, const EntryInfo &written)
    {
        // Reads back the file already on disk, so written must have been written before; the data
        // goes through write() and meets the same limit.
        auto from = safeComponents(written.name);
        UniqueFd fd = from ? m_target.openWritten(*from) : UniqueFd();
        return fd.valid() && write(entry, [&](const ChunkSink &sink) { return streamFile(fd.get(), sink); });
    }

    bool overLimit() const { return m_overLimit; }
    size_t written() const { return m_written; }

private:
    bool count(bool ok)
    {
        m_written += ok ? 1 : 0;
        return ok;
    }

    TargetFolder &m_target;
    uint64_t m_budget;
    bool m_overLimit = false;
    size_t m_written = 0;
};

// Writes the entry at index if it was asked for, and the hard links that share
// its data: the first from the archive's data, the others as copies.
bool writeWithLinks(EntryWriter &writer, const std::vector<EntryInfo> &entries, const std::vector<bool> &wanted,
                    const LinkPlan &links, size_t index, const DataReader &data)
{
    // The first target takes the archive's data even when the entry holding it was not asked for:
    // with entry 2 unwanted and links 5 and 7 wanted, 5 is written from the data and 7 is copied
    // from 5.
    std::vector<size_t> targets;
    if (wanted[index])
        targets.push_back(index);
    if (auto it = links.copies.find(index); it != links.copies.end())
        targets.insert(targets.end(), it->second.begin(), it->second.end());
    if (targets.empty())
        return true;
    bool ok = writer.write(entries[targets[0]], data);
    for (size_t k = 1; k < targets.size(); ++k)
        ok = ok && writer.copy(entries[targets[k]], entries[targets[0]]);
    return ok;
}

} // namespace

CommandResult extractByCommand(const PluginKind &kind, std::string_view cmdLine)
{
    auto command = parseExtractCommand(cmdLine, kind.options);
    if (!command)
        return CommandResult::BadCommandLine;
    auto listing = kind.makeSource();
    if (!listing->open(command->archive))
        return CommandResult::CannotOpenArchive;
    const std::vector<EntryInfo> entries = listEntries(*listing);
    const bool listingCut = listing->overBound();
    listing.reset();
    std::vector<bool> wanted = selectEntries(entries, withSlashes(command->pattern));
    // Unwritable entries are dropped before planning, so they neither get links planned nor count
    // as expected.
    for (size_t i = 0; i < entries.size(); ++i)
        wanted[i] = wanted[i] && isWritable(entries[i]);
    const LinkPlan links = planHardLinks(entries, wanted);
    // Expected files are the links that found their data plus the wanted entries that are no
    // links. A link without data is not counted, so it does not fail the command.
    size_t wantedCount = links.links;
    for (size_t i = 0; i < entries.size(); ++i)
        wantedCount += wanted[i] && entries[i].hardLinkTarget.empty() ? 1 : 0;
    if (wantedCount == 0)
        return listingCut ? CommandResult::ByteLimitExceeded : CommandResult::NoMatchingEntry;
    auto target = TargetFolder::open(command->folder);
    if (!target)
        return CommandResult::WriteFailed;
    EntryWriter writer(*target, writeBound(sizeOnDisk(command->archive.c_str())));
    auto reader = kind.makeSource();
    bool ok = reader->open(command->archive) &&
              reader->extract(links.read, [&](size_t index, const EntryInfo &entry, const DataReader &data) {
                  // The name check catches an index that means another entry in this pass than in
                  // the listing.
                  const bool written =
                      entry.name == entries[index].name && writeWithLinks(writer, entries, wanted, links, index, data);
                  return written ? EntryAnswer::Done : EntryAnswer::Failed;
              });
    // Tested before ok, because hitting a limit also makes the pass fail and would otherwise be
    // reported as WriteFailed with the files left behind.
    if (writer.overLimit() || reader->overBound()) {
        target->removeWritten();
        return CommandResult::ByteLimitExceeded;
    }
    // ok alone is not enough: a pass that ends early without a failed handler call also returns
    // true, and only the count shows the missing entries.
    return ok && writer.written() == wantedCount ? CommandResult::Ok : CommandResult::WriteFailed;
}

void writeResultText(CommandResult result, char *output, uint32_t outputSize)
{
    if (output == nullptr || outputSize == 0)
        return;
    // Indexed by the CommandResult value, so the order must follow the enum.
    static const char *const texts[] = {"OK", "bad command line", "cannot open the archive", "no matching entry",
                                        "an entry could not be written", "size limit exceeded", "out of memory"};
    const char *text = texts[static_cast<int>(result)];
    // Cut to leave room for the terminator: with outputSize 3, "no matching entry" becomes "no".
    size_t n = std::min<size_t>(std::strlen(text), outputSize - 1);
    std::memcpy(output, text, n);
    output[n] = '\0';
}

} // namespace archivers
