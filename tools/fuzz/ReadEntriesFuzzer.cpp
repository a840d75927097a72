// Feeds the input to one plugin's ReadEntries as an archive file and checks
// the calls it makes: each entry's chunks in order and within the caps, one
// end per entry, nothing after an entry was skipped or the read stopped.
// Some entries are skipped and some reads stopped on the way, by index.
#include <cstdlib>
#include <cstring>

#include "NameText.h"
#include "PluginFuzzing.h"

namespace {

constexpr ArcReadLimits kLimits{.maxEntryBytes = 1u << 20, .maxArchiveBytes = 8u << 20, .maxMilliseconds = 5000};

// What the calls so far allow the next one to be.
struct Checker {
    bool inEntry = false;
    bool skipped = false;
    bool stopped = false;
    bool anyEntry = false;
    uint64_t index = 0;
    uint64_t entryBytes = 0;
    uint64_t totalBytes = 0;
    unsigned chunks = 0;

    int take(const ArcEntryChunk &c)
    {
        if (stopped || c.name == nullptr || std::strlen(c.name) > 512 || !archivers::isValidUtf8(c.name))
            abort();
        if (!inEntry) {
            if (anyEntry && c.index <= index)
                abort();
            inEntry = true;
            skipped = false;
            anyEntry = true;
            index = c.index;
            entryBytes = 0;
            chunks = 0;
        } else if (c.index != index) {
            abort();
        }
        if (c.data == nullptr) {
            if (c.length != 0 || c.end < ARC_ENTRY_WHOLE || c.end > ARC_ENTRY_ARCHIVE_LIMIT)
                abort();
            inEntry = false;
            return c.index % 7 == 6 ? stop() : ARC_READ_CONTINUE;
        }
        if (skipped || c.length == 0 || c.offset != entryBytes)
            abort();
        entryBytes += c.length;
        totalBytes += c.length;
        if (entryBytes > kLimits.maxEntryBytes || totalBytes > kLimits.maxArchiveBytes)
            abort();
        ++chunks;
        if (c.index % 5 == 3 && chunks == 2) {
            skipped = true;
            return ARC_READ_SKIP_ENTRY;
        }
        return c.index % 11 == 10 && chunks == 1 ? stop() : ARC_READ_CONTINUE;
    }

    int stop()
    {
        stopped = true;
        return ARC_READ_STOP;
    }
};

int deliver(void *context, const ArcEntryChunk *chunk)
{
    return static_cast<Checker *>(context)->take(*chunk);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::capDecodedOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzzing::InputFile input;
    if (!input.write(data, size))
        return 0;
    Checker checker;
    const int result = CALL(ReadEntries)(input.path.c_str(), "*", &kLimits, deliver, &checker);
    // An entry left open means an end call was lost; a stop is the only way to leave one open.
    if (result < 0 || result > ARC_READ_STOPPED || (result == ARC_READ_STOPPED) != checker.stopped ||
        (checker.inEntry && !checker.stopped))
        abort();
    return 0;
}
