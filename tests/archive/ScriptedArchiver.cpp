// An archiver plugin for tests: it lists "archives" that are text files
// naming their entries, reports busy on request and records the command
// lines it gets. It exports the calls under every prefix, so one build
// stands in for any of the plugins.
//
// Archive text: the line "VEMO-SCRIPTED EX" (the 64-bit calls fill their
// values) or "VEMO-SCRIPTED NOEX" (they decline), then one line per entry:
// name TAB size TAB create TAB write TAB access TAB attribute.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ArchiverApi.h"

namespace {

// One line of the archive text. The times stand in the order create, write, access, and the
// exported calls pick them by the indexes 0, 1 and 2.
struct Entry {
    std::string name;
    uint64_t size = 0;
    int64_t times[3] = {0, 0, 0};
    int attribute = 0;
};

// An opened archive with its listing position. next is the entry to hand out next, so the current
// one is next - 1, and 0 means none was handed out yet.
struct Archive {
    bool wide = false;
    std::vector<Entry> entries;
    size_t next = 0;
};

// One set of state for the whole library: all prefixes share it, so an archive opened through one
// prefix is counted and found through the others. Nothing here locks, so calls must not overlap.
int busy = 0;
int commandResult = 0;
int opened = 0;
int closed = 0;
uintptr_t lastHwnd = 0;
std::string lastCommand;
// Owns the open archives. The key is the object's own address, which is unique as long as the
// archive is open.
std::map<HARC, std::unique_ptr<Archive>> archives;

// Needs all six fields. An empty field in the middle reads as 0, but an empty last one makes
// getline fail and the line is refused. On false the entry may be half filled, so the caller must
// not keep it.
bool readEntry(const std::string &line, Entry &entry)
{
    std::istringstream fields(line);
    std::string size, create, write, access, attribute;
    if (!std::getline(fields, entry.name, '\t') || !std::getline(fields, size, '\t')
        || !std::getline(fields, create, '\t') || !std::getline(fields, write, '\t')
        || !std::getline(fields, access, '\t') || !std::getline(fields, attribute))
        return false;
    entry.size = std::strtoull(size.c_str(), nullptr, 10);
    entry.times[0] = std::strtoll(create.c_str(), nullptr, 10);
    entry.times[1] = std::strtoll(write.c_str(), nullptr, 10);
    entry.times[2] = std::strtoll(access.c_str(), nullptr, 10);
    // Base 0 takes the number as written: 32, 0x20 and 040 all give 32.
    entry.attribute = int(std::strtol(attribute.c_str(), nullptr, 0));
    return true;
}

std::unique_ptr<Archive> readArchive(const char *path)
{
    std::ifstream file(path);
    std::string line;
    // A file that cannot be opened fails in getline and ends here too, just like one without the
    // mark.
    if (!std::getline(file, line) || line.rfind("VEMO-SCRIPTED ", 0) != 0)
        return nullptr;
    auto archive = std::make_unique<Archive>();
    // Only the exact text turns the 64-bit calls on; NOEX or anything else after the mark leaves
    // them declining.
    archive->wide = line == "VEMO-SCRIPTED EX";
    Entry entry;
    while (std::getline(file, line)) {
        // Lines that do not parse are skipped without failing the archive.
        if (readEntry(line, entry))
            archive->entries.push_back(entry);
    }
    return archive;
}

Archive *find(HARC harc)
{
    const auto found = archives.find(harc);
    return found == archives.end() ? nullptr : found->second.get();
}

// The entry handed out last, or null for an unknown handle or before the first one. After the end
// of the listing it is still the last entry, since fill() no longer moves next. The pointer is
// good until the archive is closed.
const Entry *current(HARC harc)
{
    Archive *archive = find(harc);
    if (!archive || archive->next == 0 || archive->next > archive->entries.size())
        return nullptr;
    return &archive->entries[archive->next - 1];
}

// Hands out the next entry and moves on. At the end it returns -1 and leaves next alone, so
// further calls keep returning -1.
int fill(HARC harc, ArchiveEntryInfo *info)
{
    Archive *archive = find(harc);
    if (!archive || archive->next >= archive->entries.size())
        return -1;
    const Entry &entry = archive->entries[archive->next++];
    std::memset(info, 0, sizeof *info);
    // Keeps the low 32 bits only: 5368709120 becomes 1073741824. The full value comes from the
    // GetOriginalSizeEx call.
    info->dwOriginalSize = uint32_t(entry.size);
    // Cuts a name that is too long for the field and still ends it with a zero byte.
    std::snprintf(info->szFileName, sizeof info->szFileName, "%s", entry.name.c_str());
    return 0;
}

// Keeps the low 32 bits, so 4102444800 comes out as -192522496. Without a current entry it gives
// 0, which looks the same as a real time of 0.
int32_t narrowTime(HARC harc, int which)
{
    const Entry *entry = current(harc);
    return entry ? int32_t(entry->times[which]) : 0;
}

// Returns 1 with the time filled in, or 0 with *time untouched when there is no current entry or
// the archive is marked NOEX.
int wideTime(HARC harc, int which, int64_t *time)
{
    const Entry *entry = current(harc);
    if (!entry || !find(harc)->wide)
        return 0;
    *time = entry->times[which];
    return 1;
}

HARC openScripted(uintptr_t hwnd, const char *path)
{
    // Recorded before the file is read, so a failed open leaves its window handle behind as well.
    lastHwnd = hwnd;
    auto archive = readArchive(path);
    if (!archive)
        return 0;
    // Taken before the move; moving the unique_ptr leaves the archive at the same address, so the
    // handle stays right.
    const HARC harc = reinterpret_cast<HARC>(archive.get());
    archives[harc] = std::move(archive);
    // Counts successful opens only. Together with closed it lets a test see whether each opened
    // archive was closed again.
    ++opened;
    return harc;
}

int closeScripted(HARC harc)
{
    // Erasing also destroys the archive. A second close of the same handle finds nothing, returns
    // -1 and is not counted.
    if (archives.erase(harc) == 0)
        return -1;
    ++closed;
    return 0;
}

// Declines on the same terms as wideTime(): 0 and *size untouched.
int entrySize(HARC harc, uint64_t *size)
{
    const Entry *entry = current(harc);
    if (!entry || !find(harc)->wide)
        return 0;
    *size = entry->size;
    return 1;
}

int attribute(HARC harc)
{
    const Entry *entry = current(harc);
    return entry ? entry->attribute : 0;
}

int command(const char *line)
{
    // A copy, so the text can still be read after the caller's buffer is gone. Nothing is carried
    // out; the result is whatever the test has set.
    lastCommand = line;
    return commandResult;
}

} // namespace

// P## joins the prefix to each name: Unlha gives UnlhaOpenArchive, while P alone gives the command
// call Unlha. extern "C" keeps the names plain for lookup by symbol. FindFirst starts the listing
// over and ignores its pattern. busy is only reported by GetRunning; the other calls work
// regardless of it.
#define SCRIPTED_EXPORTS(P)                                                                  \
    extern "C" int P##GetRunning(void) { return busy; }                                     \
    extern "C" HARC P##OpenArchive(uintptr_t hwnd, const char *path, uint32_t)              \
    {                                                                                        \
        return openScripted(hwnd, path);                                                             \
    }                                                                                        \
    extern "C" int P##FindFirst(HARC harc, const char *, ArchiveEntryInfo *info)            \
    {                                                                                        \
        if (Archive *archive = find(harc))                                                   \
            archive->next = 0;                                                               \
        return fill(harc, info);                                                             \
    }                                                                                        \
    extern "C" int P##FindNext(HARC harc, ArchiveEntryInfo *info) { return fill(harc, info); } \
    extern "C" int32_t P##GetCreateTime(HARC harc) { return narrowTime(harc, 0); }          \
    extern "C" int32_t P##GetWriteTime(HARC harc) { return narrowTime(harc, 1); }           \
    extern "C" int32_t P##GetAccessTime(HARC harc) { return narrowTime(harc, 2); }          \
    extern "C" int P##GetAttribute(HARC harc) { return attribute(harc); }                   \
    extern "C" int P##CloseArchive(HARC harc) { return closeScripted(harc); }                       \
    extern "C" int P(uintptr_t, const char *line, char *, uint32_t) { return command(line); } \
    extern "C" int P##GetOriginalSizeEx(HARC harc, uint64_t *value) { return entrySize(harc, value); } \
    extern "C" int P##GetCreateTimeEx(HARC harc, int64_t *t) { return wideTime(harc, 0, t); } \
    extern "C" int P##GetWriteTimeEx(HARC harc, int64_t *t) { return wideTime(harc, 1, t); } \
    extern "C" int P##GetAccessTimeEx(HARC harc, int64_t *t) { return wideTime(harc, 2, t); }

SCRIPTED_EXPORTS(Unlha)
SCRIPTED_EXPORTS(UnZip)
SCRIPTED_EXPORTS(Cab)
SCRIPTED_EXPORTS(Unarj)
SCRIPTED_EXPORTS(Tar)
SCRIPTED_EXPORTS(Unrar)

// The test's handles on the plugin's state.
extern "C" void ScriptedSetBusy(int value) { busy = value; }
// Stays in force for all later commands until it is set again.
extern "C" void ScriptedSetCommandResult(int value) { commandResult = value; }
extern "C" int ScriptedOpenCount(void) { return opened; }
extern "C" int ScriptedCloseCount(void) { return closed; }
extern "C" uintptr_t ScriptedLastHwnd(void) { return lastHwnd; }
// Points into lastCommand, so it must be read or copied before the next command replaces the text.
extern "C" const char *ScriptedLastCommand(void) { return lastCommand.c_str(); }
