#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EntryInfo.h"
#include "ReadMark.h"

namespace archivers {

// Receives the data of an entry chunk by chunk; false stops the reading.
using ChunkSink = std::function<bool(const char *data, size_t size)>;
// Feeds one entry's data to a sink; false when the data could not be read whole.
using DataReader = std::function<bool(const ChunkSink &sink)>;
// What a handler tells the pass after an entry.
enum class EntryAnswer { Done, Failed, StopPass };
// Called for each wanted entry, in archive order.
using EntryHandler = std::function<EntryAnswer(size_t index, const EntryInfo &entry, const DataReader &data)>;

inline constexpr int kUnusableEntry = 2;

// One archive format's reader, behind the handle of OpenArchive.
class EntrySource {
public:
    virtual ~EntrySource() = default;
    // False when the file is not an archive of this kind.
    virtual bool open(const std::string &path) = 0;
    // 0 with the next entry, kUnusableEntry for a header the reader could not
    // use (the loop goes on to the next one); any other value: no more entries.
    virtual int next(EntryInfo &entry) = 0;
    // Where the reader stood when next() gave its last entry; nothing from a
    // reader that cannot say (see ReadProgress).
    virtual std::optional<ReadMark> mark() const { return std::nullopt; }
    // Goes over the archive once more and hands every entry whose flag in
    // wanted is set to the handler, until one answers StopPass. True when no
    // handler call answered Failed.
    virtual bool extract(const std::vector<bool> &wanted, const EntryHandler &handler) = 0;
    // True when reading stopped at the bound of what the archive can hold
    // (ArchiveBounds.h): the archive fails as a whole.
    virtual bool overBound() const { return false; }
};

using SourceFactory = std::unique_ptr<EntrySource> (*)();

} // namespace archivers
