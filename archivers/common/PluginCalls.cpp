/*
 * Carries out the calls a host makes on a plugin, each inside one wrapper that counts it, sets the
 * locale, takes a process-wide lock and turns memory exhaustion into a failure value. Opening
 * yields a handle; findFirst sets the wildcard and findNext goes on with it, both leaving the
 * matched entry in the handle's OpenArchive. The time, attribute and size calls read that stored
 * entry, so they give 0 until a search has matched. Closing removes the handle, and runCommand
 * works without one.
 */
#include "PluginCalls.h"

#include <mutex>
#include <new>
#include <optional>

#include "CallGuard.h"
#include "EntryRecord.h"
#include "Extraction.h"
#include "HandleTable.h"
#include "LocaleGuard.h"
#include "Wildcard.h"

namespace archivers {
namespace {

// Also what the find calls return for an unknown handle or a null info, so a host cannot tell
// these from the end of the list.
constexpr int kNoEntry = -1;

// One call at a time: the handles' readers are not meant for two threads.
std::mutex &callLock()
{
    static std::mutex lock;
    return lock;
}

// Runs body as one counted call; memory exhaustion becomes the failure value.
template <typename Result, typename Body>
Result guardedCall(Result failure, Body body)
{
    // Counted before the lock is taken, so a call still waiting for its turn is already included.
    // The lock is not recursive: a body must not call another function that goes through
    // guardedCall, or the thread would block on itself.
    CallGuard counted;
    LocaleGuard locale;
    try {
        std::lock_guard guard(callLock());
        return body();
    } catch (const std::bad_alloc &) {
        return failure;
    }
}

int nextMatching(OpenArchive &archive, ArchiveEntryInfo *info)
{
    // Cleared before reading, so that once the search ends the getters fail instead of answering
    // for the previous entry.
    archive.hasCurrent = false;
    EntryInfo entry;
    while (nextUsableEntry(*archive.source, archive.progress, entry) == 0) {
        if (!matchesWildcard(archive.wildcard, entry.name))
            continue;
        archive.current = std::move(entry);
        archive.hasCurrent = true;
        fillRecord(archive.current, *info);
        return 0;
    }
    return kNoEntry;
}

// The pointer leads into the handle's own record, which the next search or a close changes, so it
// is used only while guardedCall holds the lock.
const EntryInfo *currentEntry(HARC handle)
{
    OpenArchive *archive = findHandle(handle);
    return archive && archive->hasCurrent ? &archive->current : nullptr;
}

std::optional<int64_t> localTime(const EntryInfo &entry, TimeKind kind)
{
    switch (kind) {
    case TimeKind::Create:
        return localCreateTime(entry);
    case TimeKind::Write:
        return localWriteTime(entry);
    case TimeKind::Access:
        return localAccessTime(entry);
    }
    return std::nullopt;
}

} // namespace

HARC openArchive(const PluginKind &kind, const char *path)
{
    return guardedCall<HARC>(0, [&]() -> HARC {
        if (path == nullptr || *path == '\0')
            return 0;
        auto archive = std::make_unique<OpenArchive>();
        archive->source = kind.makeSource();
        // On failure the unique_ptr frees the archive with its reader, and no handle is ever made.
        if (!archive->source->open(path))
            return 0;
        return addHandle(std::move(archive));
    });
}

int findFirst(HARC handle, const char *wildcard, ArchiveEntryInfo *info)
{
    return guardedCall(kNoEntry, [&] {
        OpenArchive *archive = findHandle(handle);
        if (archive == nullptr || info == nullptr)
            return kNoEntry;
        // Null or empty means every entry. The stored wildcard is thus never empty after this, and
        // findNext takes an empty one as the sign that findFirst has not run.
        archive->wildcard = wildcard && *wildcard ? wildcard : "*";
        return nextMatching(*archive, info);
    });
}

int findNext(HARC handle, ArchiveEntryInfo *info)
{
    return guardedCall(kNoEntry, [&] {
        OpenArchive *archive = findHandle(handle);
        if (archive == nullptr || info == nullptr || archive->wildcard.empty())
            return kNoEntry;
        return nextMatching(*archive, info);
    });
}

// Takes no lock of its own, because getTimeEx does. A result of 0 stands for failure as well as
// for the time 0.
int32_t getTime(HARC handle, TimeKind kind)
{
    int64_t value = 0;
    return getTimeEx(handle, kind, &value) == 1 ? static_cast<int32_t>(value) : 0;
}

int getTimeEx(HARC handle, TimeKind kind, int64_t *time)
{
    return guardedCall(0, [&] {
        const EntryInfo *entry = currentEntry(handle);
        std::optional<int64_t> value = entry ? localTime(*entry, kind) : std::nullopt;
        if (!value || time == nullptr)
            return 0;
        *time = *value;
        return 1;
    });
}

int getAttribute(HARC handle)
{
    return guardedCall(0, [&] {
        const EntryInfo *entry = currentEntry(handle);
        return entry ? entry->attribute : 0;
    });
}

int getOriginalSizeEx(HARC handle, uint64_t *size)
{
    return guardedCall(0, [&] {
        const EntryInfo *entry = currentEntry(handle);
        if (entry == nullptr || size == nullptr)
            return 0;
        *size = entry->size;
        return 1;
    });
}

int closeArchive(HARC handle)
{
    return guardedCall(-1, [&] { return removeHandle(handle) ? 0 : -1; });
}

int runCommand(const PluginKind &kind, const char *cmdLine, char *output, uint32_t outputSize)
{
    // When memory runs out during extraction, the code is returned but writeResultText is not
    // reached, so output gets no text from here.
    return guardedCall(static_cast<int>(CommandResult::OutOfMemory), [&] {
        CommandResult result = extractByCommand(kind, cmdLine ? cmdLine : "");
        writeResultText(result, output, outputSize);
        return static_cast<int>(result);
    });
}

} // namespace archivers
