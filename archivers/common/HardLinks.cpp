/*
 * Plans which entries' data must be read so that the wanted hard links can be written. Each link
 * is followed backwards by name until an entry that is no link turns up, and is then filed under
 * that entry's index.
 */
#include "HardLinks.h"

#include <optional>

namespace archivers {
namespace {

// Archives hold no sensible chain this long; a longer one loops.
constexpr int kMaxChain = 64;

std::optional<size_t> entryBefore(const std::vector<EntryInfo> &entries, size_t index, const std::string &name)
{
    // Starts just before index, so an entry never finds itself and index 0 finds nothing.
    for (size_t i = index; i-- > 0;)
        if (entries[i].name == name)
            return i;
    return std::nullopt;
}

// The regular entry whose data the link at index shares.
std::optional<size_t> dataOf(const std::vector<EntryInfo> &entries, size_t index)
{
    size_t at = index;
    // With a regular "a", then "b" linking to "a" and "c" linking to "b", "c" goes from 2 to 1 to
    // 0 and yields 0.
    for (int step = 0; step < kMaxChain; ++step) {
        const EntryInfo &e = entries[at];
        if (e.hardLinkTarget.empty())
            return e.isRegular && !e.isFolder && at != index ? std::optional(at) : std::nullopt;
        auto before = entryBefore(entries, at, e.hardLinkTarget);
        if (!before)
            return std::nullopt;
        at = *before;
    }
    return std::nullopt;
}

} // namespace

LinkPlan planHardLinks(const std::vector<EntryInfo> &entries, const std::vector<bool> &wanted)
{
    LinkPlan plan;
    plan.read.assign(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!wanted[i])
            continue;
        if (entries[i].hardLinkTarget.empty()) {
            plan.read[i] = true;
            continue;
        }
        if (auto source = dataOf(entries, i)) {
            // Marked for reading even if not wanted itself, since the link needs its data.
            plan.read[*source] = true;
            plan.copies[*source].push_back(i);
            ++plan.links;
        }
    }
    return plan;
}

} // namespace archivers
