#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <unordered_set>

#include "archive/ArchiveEntryReader.h"

class ContainedText;

// Which entries of one archive hold a contained text: their data read through
// the plugin's ReadEntries in chunks, in memory only, each entry in the
// encoding it is written in as a file's contents are. An entry read only in
// part (past a bound, or damaged) holds the text when the part read does.
namespace ArchiveText {

// Bounds of one archive's reading, beside the plugin's own (those of an
// extraction): a search of many archives must not stall on one of them.
inline constexpr EntryReadLimits Limits{
    .maxEntryBytes = 256ull << 20,
    .maxArchiveBytes = 4ull << 30,
    .maxMilliseconds = 20'000,
};

struct Reading {
    // Whether an entry, by its name, is worth reading at all (the name
    // pattern); empty: every entry.
    std::function<bool(const QString &name)> wanted;
    // Asked between chunks; true ends the reading (what was found stands).
    std::function<bool()> stop;
    EntryReadLimits limits = Limits;
};

// The places (in the listing's order, from 0) of the entries of the archive
// at rawPath that hold text.
std::unordered_set<quint64> entriesHolding(ContainedText &text, const ArchiveEntryReader &reader,
                                           const QByteArray &rawPath, const Reading &reading = {});

struct Found {
    std::unordered_set<quint64> holding; // as entriesHolding gives them
    // The archive's whole listing, read in the same pass where the plugin
    // could give it (ArchiveEntryReader::readListed).
    std::optional<ArchiveEntryReader::Listing> listing;
};
Found entriesAndListing(ContainedText &text, const ArchiveEntryReader &reader, const QByteArray &rawPath,
                        const Reading &reading = {});

} // namespace ArchiveText
