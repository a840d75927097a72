#include "archive/ArchiveEntryReader.h"

#include "archive/DllSearch.h"
#include "platform/PathCodec.h"

namespace {

using Answer = ArchiveEntryReader::Answer;
using End = ArchiveEntryReader::End;

struct ReadContext {
    const ArchiveEntryReader::ChunkFunction &chunk;
    const ArchiveEntryReader::EndFunction &end;
    std::optional<ArchiveEntryReader::Entry> entry;
};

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
    return ARC_READ_STOP;
}

// Called from inside the plugin: nothing may leave it but the answer, so a
// handler that throws ends the program here rather than unwinding through C.
int deliver(void *context, const ArcEntryChunk *chunk) noexcept
{
    auto &read = *static_cast<ReadContext *>(context);
    if (!read.entry || read.entry->index != chunk->index)
        read.entry = ArchiveEntryReader::Entry{chunk->index, QString::fromUtf8(chunk->name), chunk->size};
    if (chunk->data)
        return codeOf(read.chunk(*read.entry, std::string_view(chunk->data, chunk->length)));
    return read.end ? codeOf(read.end(*read.entry, endOf(chunk->end))) : ARC_READ_CONTINUE;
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
    if (!readEntries)
        return std::nullopt;
    return ArchiveEntryReader(std::move(*library), readEntries);
}

ArchiveEntryReader::Result ArchiveEntryReader::read(const QByteArray &rawPath, const QString &pattern,
                                                    const ChunkFunction &chunk, const EndFunction &end,
                                                    const Limits &limits) const
{
    if (!chunk || rawPath.isEmpty())
        return Result::BadArguments;
    ReadContext context{chunk, end, std::nullopt};
    const ArcReadLimits caps{limits.maxEntryBytes, limits.maxArchiveBytes, limits.maxMilliseconds};
    const QByteArray wanted = pattern.toUtf8();
    const int result = m_readEntries(rawPath.constData(), wanted.constData(), &caps, deliver, &context);
    return result >= 0 && result <= int(Result::Stopped) ? Result(result) : Result::EntryFailed;
}

ArchiveEntryReader::Result ArchiveEntryReader::read(const QString &archivePath, const QString &pattern,
                                                    const ChunkFunction &chunk, const EndFunction &end,
                                                    const Limits &limits) const
{
    return read(platform::encodePath(archivePath), pattern, chunk, end, limits);
}
