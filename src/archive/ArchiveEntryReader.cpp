/*
 * Loads a plugin's entry-reading functions and turns its C callbacks into calls of the caller's
 * handlers. find locates the library and load resolves its symbols; each read then puts a
 * ReadContext on the stack and passes its address through the plugin, which hands it back to
 * deliver and takeListed. The handlers' answers return to the plugin as codes, and its final code
 * becomes a Result. The context refers to the caller's handlers without copying them, so it must
 * not outlive the plugin call.
 */
#include "archive/ArchiveEntryReader.h"

#include <cstring>

#include "archive/DllSearch.h"
#include "platform/PathCodec.h"

namespace {

using Answer = ArchiveEntryReader::Answer;
using End = ArchiveEntryReader::End;

struct ReadContext {
    const ArchiveEntryReader::ChunkFunction &chunk;
    const ArchiveEntryReader::EndFunction &end;
    // Empty until the first chunk arrives, then the entry that the current chunks belong to.
    std::optional<ArchiveEntryReader::Entry> entry;
    ArchiveEntryReader::Listing *listing = nullptr;
    // Once set, takeListed ignores all further entries and readListed gives no listing, since a
    // shortened one could pass for the whole.
    bool listingTooLong = false;
};

// A code unknown here counts as Failed, so an unexpected value is not taken for a complete entry.
End endOf(int code)
{
    switch (code) {
    case ARC_ENTRY_WHOLE:
        return End::Whole;
    case ARC_ENTRY_CUT:
        return End::Cut;
    case ARC_ENTRY_SKIPPED:
        return End::Skipped;
    case ARC_ENTRY_ARCHIVE_LIMIT:
        return End::ArchiveLimit;
    default:
        return End::Failed;
    }
}

int codeOf(Answer answer)
{
    switch (answer) {
    case Answer::Continue:
        return ARC_READ_CONTINUE;
    case Answer::SkipEntry:
        return ARC_READ_SKIP_ENTRY;
    case Answer::Stop:
        return ARC_READ_STOP;
    }
    // Reached only by a value outside the enumerators; stopping is then the answer.
    return ARC_READ_STOP;
}

// Called from inside the plugin: nothing may leave it but the answer, so a
// handler that throws ends the program here rather than unwinding through C.
int deliver(void *context, const ArcEntryChunk *chunk) noexcept
{
    auto &read = *static_cast<ReadContext *>(context);
    // The name is decoded once per entry, not per chunk: chunks 0, 0, 1 build an Entry twice.
    // Chunks of one entry must therefore arrive together.
    if (!read.entry || read.entry->index != chunk->index)
        read.entry = ArchiveEntryReader::Entry{chunk->index, QString::fromUtf8(chunk->name), chunk->size};
    // A null data pointer marks the end of an entry, so only the pointer is tested; a chunk of
    // length 0 with a pointer still goes to the chunk handler.
    if (chunk->data)
        return codeOf(read.chunk(*read.entry, std::string_view(chunk->data, chunk->length)));
    return read.end ? codeOf(read.end(*read.entry, endOf(chunk->end))) : ARC_READ_CONTINUE;
}

void takeListed(void *context, const ArcListedEntry *listed) noexcept
{
    auto &read = *static_cast<ReadContext *>(context);
    // An entry is taken only if its index equals the number already held, which keeps position and
    // index the same and drops a repeated entry.
    if (!read.listing || read.listingTooLong || listed->index != read.listing->size())
        return;
    // Exactly 4096 entries still fit; the one with index 4096 sets the flag.
    if (read.listing->size() >= ArchiveEntryReader::maxListed) {
        read.listingTooLong = true;
        return;
    }
    // The length is bounded by the array, as a name that fills it may have no terminating NUL.
    const char *name = listed->info->szFileName;
    read.listing->push_back({QByteArray(name, qsizetype(::strnlen(name, sizeof listed->info->szFileName))),
                             listed->originalSize, listed->createTime, listed->writeTime, listed->accessTime,
                             listed->attribute});
}

ArchiveEntryReader::Result resultOf(int result)
{
    using Result = ArchiveEntryReader::Result;
    // Codes 0 to 7 match the enumerators by value, so their numbers must stay in step with the
    // plugin's; 8 or -1 becomes EntryFailed.
    return result >= 0 && result <= int(Result::Stopped) ? Result(result) : Result::EntryFailed;
}

} // namespace

std::optional<ArchiveEntryReader> ArchiveEntryReader::find(const ArchiverDll &dll)
{
    const auto path = LocatePlugin(QString::fromLatin1(dll.fileName));
    if (!path)
        return std::nullopt;
    return load(*path, QString::fromLatin1(dll.prefix));
}

std::optional<ArchiveEntryReader> ArchiveEntryReader::load(const QString &path, const QString &prefix)
{
    auto library = platform::DynamicLibrary::open(path);
    if (!library)
        return std::nullopt;
    const QByteArray name = prefix.toLatin1() + "ReadEntries";
    const auto readEntries = reinterpret_cast<ArcReadEntriesFn>(library->symbol(name.constData()));
    // Without this function there is no reader, whereas a null readListed is accepted and makes
    // readListed() fall back to read().
    if (!readEntries)
        return std::nullopt;
    const QByteArray listedName = prefix.toLatin1() + "ReadEntriesListed";
    const auto readListed = reinterpret_cast<ArcReadEntriesListedFn>(library->symbol(listedName.constData()));
    // The library moves into the reader along with the pointers, which are valid only while it
    // stays loaded.
    return ArchiveEntryReader(std::move(*library), readEntries, readListed);
}

ArchiveEntryReader::Result ArchiveEntryReader::read(const QByteArray &rawPath, const QString &pattern,
                                                    const ChunkFunction &chunk, const EndFunction &end,
                                                    const Limits &limits) const
{
    if (!chunk || rawPath.isEmpty())
        return Result::BadArguments;
    ReadContext context{chunk, end, std::nullopt};
    const ArcReadLimits caps{limits.maxEntryBytes, limits.maxArchiveBytes, limits.maxMilliseconds};
    // Held in a local because the plugin gets a bare pointer into it for the whole call.
    const QByteArray wanted = pattern.toUtf8();
    return resultOf(m_readEntries(rawPath.constData(), wanted.constData(), &caps, deliver, &context));
}

ArchiveEntryReader::Result ArchiveEntryReader::readListed(const QByteArray &rawPath, const QString &pattern,
                                                          std::optional<Listing> &listing,
                                                          const ChunkFunction &chunk, const EndFunction &end,
                                                          const Limits &limits) const
{
    // Cleared first, so that no early return leaves the listing of an earlier archive behind.
    listing.reset();
    if (!m_readEntriesListed)
        return read(rawPath, pattern, chunk, end, limits);
    if (!chunk || rawPath.isEmpty())
        return Result::BadArguments;
    Listing listed;
    ReadContext context{chunk, end, std::nullopt, &listed};
    const ArcReadLimits caps{limits.maxEntryBytes, limits.maxArchiveBytes, limits.maxMilliseconds};
    const QByteArray wanted = pattern.toUtf8();
    const Result result = resultOf(
        m_readEntriesListed(rawPath.constData(), wanted.constData(), &caps, takeListed, deliver, &context));
    // A listing that ran out of memory may be partial.
    if (!context.listingTooLong && !listed.empty() && result != Result::OutOfMemory && result != Result::BadArguments)
        listing = std::move(listed);
    return result;
}

ArchiveEntryReader::Result ArchiveEntryReader::read(const QString &archivePath, const QString &pattern,
                                                    const ChunkFunction &chunk, const EndFunction &end,
                                                    const Limits &limits) const
{
    return read(platform::encodePath(archivePath), pattern, chunk, end, limits);
}
