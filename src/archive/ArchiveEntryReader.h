#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "archive/ArchiverApi.h"
#include "archive/ArchiverLibrary.h"
#include "platform/DynamicLibrary.h"

// Caps of one ArchiveEntryReader::read; 0: the plugin's own bound (that of
// an extraction).
struct EntryReadLimits {
    quint64 maxEntryBytes = 0;   // past it an entry is cut
    quint64 maxArchiveBytes = 0; // all entries together
    quint64 maxMilliseconds = 0; // the whole read, outside decoders included
};

// Reads the data of archive entries through a plugin's ReadEntries
// (ArchiverApi.h), chunk by chunk, without extracting them anywhere: for
// searching text inside the entries. Safe from any thread; it runs beside the
// plugin's other calls (a window's extraction neither waits for it nor sees
// the plugin busy).
class ArchiveEntryReader {
public:
    struct Entry {
        quint64 index = 0; // among all entries the listing gives, from 0
        QString name;      // as the listing gives it
        quint64 size = 0;  // the unpacked size the listing gives
    };
    enum class Answer { Continue, SkipEntry, Stop };
    enum class End { Whole, Failed, Cut, Skipped, ArchiveLimit };
    enum class Result {
        Ok = 0,           // every matching entry read whole, cut or skipped
        BadArguments = 1,
        CannotOpen = 2,
        NoMatch = 3,
        EntryFailed = 4,  // some entry was damaged, encrypted or not decodable
        LimitReached = 5, // a bound of the archive or of the limits ended the reading
        OutOfMemory = 6,
        Stopped = 7,      // a handler answered Stop
    };
    // One entry as the listing (OpenArchive, FindFirst "*.*", FindNext) gives it.
    struct ListedEntry {
        QByteArray rawName; // the record's szFileName up to its first NUL
        quint64 size = 0;
        qint64 created = 0; // local seconds, 0 where the plugin gives none
        qint64 written = 0;
        qint64 accessed = 0;
        qint32 attributes = 0;
    };
    using Listing = std::vector<ListedEntry>;
    using Limits = EntryReadLimits;
    // Each chunk of an entry's data in order; data stay valid during the call only.
    using ChunkFunction = std::function<Answer(const Entry &entry, std::string_view data)>;
    // Once per matching entry, after its last chunk, unless reading stopped.
    using EndFunction = std::function<Answer(const Entry &entry, End end)>;

    // The plugin found on the search path for dll (as ArchiverLibrary finds
    // it); nothing when none is found, it cannot be loaded, or it has no
    // ReadEntries.
    static std::optional<ArchiveEntryReader> find(const ArchiverDll &dll);
    static std::optional<ArchiveEntryReader> load(const QString &path, const QString &prefix);

    // Every entry of the archive at rawPath (its bytes on disk) that matches
    // pattern (an entry's name, or a wildcard; empty: every entry).
    Result read(const QByteArray &rawPath, const QString &pattern, const ChunkFunction &chunk,
                const EndFunction &end = {}, const Limits &limits = {}) const;
    Result read(const QString &archivePath, const QString &pattern, const ChunkFunction &chunk,
                const EndFunction &end = {}, const Limits &limits = {}) const;
    // As read, and the archive's whole listing into listing, read in the same
    // pass; nothing there when the plugin cannot give it whole (a bound cut
    // it, more than maxListed entries, no such call, or none listed). The cap
    // keeps what a caller holds for archives read ahead small.
    Result readListed(const QByteArray &rawPath, const QString &pattern, std::optional<Listing> &listing,
                      const ChunkFunction &chunk, const EndFunction &end = {}, const Limits &limits = {}) const;
    static constexpr size_t maxListed = 4096;

private:
    ArchiveEntryReader(platform::DynamicLibrary library, ArcReadEntriesFn readEntries,
                       ArcReadEntriesListedFn readEntriesListed)
        : m_library(std::move(library)), m_readEntries(readEntries), m_readEntriesListed(readEntriesListed) {}

    platform::DynamicLibrary m_library;
    ArcReadEntriesFn m_readEntries;
    ArcReadEntriesListedFn m_readEntriesListed; // optional: older plugins lack it
};
