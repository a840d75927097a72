/*
 * Scans the entries of an archive for a text while the reader delivers their data, and collects
 * the indexes of those that hold it. Both entry points pass the reader two callbacks that lead to
 * one collector: the first feeds each chunk to the current entry's scan, the second settles that
 * entry when it ends. The set is taken out once the reader has returned.
 */
#include "search/ArchiveText.h"

#include <optional>

#include "search/ContainedText.h"
#include "search/ContentScan.h"

namespace ArchiveText {

namespace {

using Answer = ArchiveEntryReader::Answer;
using End = ArchiveEntryReader::End;

// Made in place: a scan holds references into the text and is not moved.
struct NewScan {
    ContainedText &text;
    operator ContentScan() const { return text.scanner(); }
};

// The scan of the entry whose chunks are arriving; one at a time, as the
// text's buffer allows.
class EntryScans {
public:
    EntryScans(ContainedText &text, const Reading &reading) : m_text(text), m_reading(reading) {}

    Answer chunk(const ArchiveEntryReader::Entry &entry, std::string_view data)
    {
        if (m_reading.stop && m_reading.stop())
            return Answer::Stop;
        // No scan, or another index, means this is the first chunk of an entry.
        if (!m_scan || m_index != entry.index) {
            // A refused entry gets no scan, so end adds nothing for it.
            if (m_reading.wanted && !m_reading.wanted(entry.name))
                return Answer::SkipEntry;
            m_index = entry.index;
            m_found = false;
            // The conversion's result is built directly inside the optional, so no move of the
            // scan is needed.
            m_scan.emplace(NewScan{m_text});
        }
        const ContentScan::Answer answer = m_scan->feed(QByteArrayView(data.data(), qsizetype(data.size())));
        if (answer == ContentScan::Answer::Open)
            return Answer::Continue;
        m_found = answer == ContentScan::Answer::Found;
        // The answer is settled, so the rest of the entry is skipped and end uses m_found instead
        // of finishing the scan.
        m_decided = true;
        return Answer::SkipEntry;
    }

    Answer end(const ArchiveEntryReader::Entry &entry, End end)
    {
        if (m_scan && m_index == entry.index) {
            // A decided answer stands even if the entry failed afterwards. An undecided scan is
            // finished only when the entry did not fail; otherwise it counts as not holding the
            // text.
            const bool found = m_decided ? m_found : end != End::Failed && m_scan->finish();
            if (found)
                m_holding.insert(entry.index);
        }
        // Cleared for the next entry, whose first chunk then makes a new scan.
        m_scan.reset();
        m_decided = false;
        return Answer::Continue;
    }

    // Moves the set out, so it is called once, after the reading.
    std::unordered_set<quint64> take() { return std::move(m_holding); }

private:
    ContainedText &m_text;
    // The caller's object, which outlives this one because both entry points keep the collector as
    // a local.
    const Reading &m_reading;
    std::optional<ContentScan> m_scan;
    quint64 m_index = 0;
    bool m_found = false;
    bool m_decided = false;
    std::unordered_set<quint64> m_holding;
};

} // namespace

std::unordered_set<quint64> entriesHolding(ContainedText &text, const ArchiveEntryReader &reader,
                                           const QByteArray &rawPath, const Reading &reading)
{
    // An empty text opens no archive at all.
    if (text.isEmpty())
        return {};
    EntryScans scans(text, reading);
    reader.read(
        rawPath, QString(),
        [&](const ArchiveEntryReader::Entry &entry, std::string_view data) { return scans.chunk(entry, data); },
        [&](const ArchiveEntryReader::Entry &entry, End end) { return scans.end(entry, end); }, reading.limits);
    return scans.take();
}

Found entriesAndListing(ContainedText &text, const ArchiveEntryReader &reader, const QByteArray &rawPath,
                        const Reading &reading)
{
    // Here the listing stays empty too, as the archive is not read.
    if (text.isEmpty())
        return {};
    EntryScans scans(text, reading);
    Found found;
    reader.readListed(
        rawPath, QString(), found.listing,
        [&](const ArchiveEntryReader::Entry &entry, std::string_view data) { return scans.chunk(entry, data); },
        [&](const ArchiveEntryReader::Entry &entry, End end) { return scans.end(entry, end); }, reading.limits);
    found.holding = scans.take();
    return found;
}

} // namespace ArchiveText
