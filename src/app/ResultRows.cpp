/*
 * Stores the results compactly, in blocks of rows addressed by a running id. append first swaps
 * repeated texts for shared copies, then moves name, folder and dates into the row and replaces
 * size, attributes and tag by 16-bit numbers from one text table per kind. When a table is full,
 * further new texts go into an overflow map keyed by row and kind. item puts a complete entry
 * together again from a row.
 */
#include "ResultRows.h"

#include <cstring>

namespace {

// Short texts: a plain memory comparison beats the general string compare.
bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size()
        && (a.constData() == b.constData()
            || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

void shareIfEqual(QString &text, const QString &other)
{
    // Assigning a QString only adds a reference to the other's buffer, so the duplicate buffer can
    // be released.
    if (text.constData() != other.constData() && sameText(text, other))
        text = other;
}

// Must be a power of two, because slotOf masks the hash with the size less one; growIndex doubles
// it, which keeps that true.
constexpr size_t InitialSlots = 256;

} // namespace

ResultRows::TextTable::TextTable()
    : m_slots(InitialSlots, EmptySlot)
{
    // Number 0 is the empty text, the tag of every entry on disk.
    m_texts.emplace_back();
}

// previous must be a number this table gave out, or Overflow; it is used as an index unchecked.
quint16 ResultRows::TextTable::numberOf(const QString &text, quint16 previous)
{
    if (text.isEmpty())
        return 0;
    // Neighbouring entries often share the text (attributes, "<Dir>").
    if (previous != Overflow && sameText(text, m_texts[previous]))
        return previous;
    const size_t slot = slotOf(text);
    if (m_slots[slot] != EmptySlot)
        return m_slots[slot];
    // The number Overflow itself is never given to a text, so it can tell the caller to keep the
    // text elsewhere.
    if (m_texts.size() >= Overflow)
        return Overflow;
    const auto number = quint16(m_texts.size());
    m_texts.push_back(text);
    m_slots[slot] = number;
    // At least half the slots stay empty, so the probing in slotOf ends. With 256 slots, the index
    // doubles to 512 when m_texts reaches 129 entries.
    if (m_texts.size() * 2 > m_slots.size())
        growIndex();
    return number;
}

// The slot holding text, or the empty slot where it would go.
size_t ResultRows::TextTable::slotOf(const QString &text) const
{
    quint64 hash = 14695981039346656037ULL;
    for (const QChar ch : text)
        hash = (hash ^ ch.unicode()) * 1099511628211ULL;
    const size_t mask = m_slots.size() - 1;
    size_t slot = size_t(hash ^ (hash >> 32)) & mask;
    // On a collision the search moves to the next slot and wraps round at the end.
    while (m_slots[slot] != EmptySlot && !sameText(m_texts[m_slots[slot]], text))
        slot = (slot + 1) & mask;
    return slot;
}

void ResultRows::TextTable::growIndex()
{
    m_slots.assign(m_slots.size() * 2, EmptySlot);
    // Numbers already stored in rows stay valid, as only their slots change. Number 0 is left out
    // because numberOf answers empty texts without the index.
    for (size_t number = 1; number < m_texts.size(); ++number)
        m_slots[slotOf(m_texts[number])] = quint16(number);
}

ResultRows::ResultRows() = default;
ResultRows::~ResultRows() = default;

ResultRows::RowId ResultRows::append(ResultItem &&item)
{
    shareWithPrevious(item);
    // A new block leaves the earlier rows at their addresses.
    if (m_size % BlockSize == 0)
        m_blocks.push_back(std::make_unique<Row[]>(BlockSize));
    const RowId id = m_size;
    Row &r = row(id);
    r.name = std::move(item.text[NameColumn]);
    r.folder = std::move(item.text[FolderColumn]);
    for (int d = 0; d < DateCount; ++d)
        r.dates[d] = std::move(item.text[FirstDateColumn + d]);
    // The first row has no predecessor and passes 0, the number of the empty text, which every
    // table holds from the start.
    const Row *previous = id > 0 ? &row(id - 1) : nullptr;
    r.size = encode(id, Coded::Size, item.text[SizeColumn], previous ? previous->size : 0);
    r.attributes = encode(id, Coded::Attributes, item.text[AttributeColumn], previous ? previous->attributes : 0);
    r.tag = encode(id, Coded::Tag, item.tag, previous ? previous->tag : 0);
    ++m_size;
    return id;
}

// Entries of one folder, and the three dates of one file, mostly carry the
// same texts; one shared copy saves a string per cell.
void ResultRows::shareWithPrevious(ResultItem &item) const
{
    if (m_size > 0) {
        const Row &previous = row(m_size - 1);
        shareIfEqual(item.text[FolderColumn], previous.folder);
        for (int d = 0; d < DateCount; ++d)
            shareIfEqual(item.text[FirstDateColumn + d], previous.dates[d]);
    }
    for (int d = 1; d < DateCount; ++d) {
        for (int earlier = 0; earlier < d; ++earlier)
            shareIfEqual(item.text[FirstDateColumn + d], item.text[FirstDateColumn + earlier]);
    }
}

quint16 ResultRows::encode(RowId id, Coded kind, const QString &text, quint16 previous)
{
    const quint16 number = m_tables[int(kind)].numberOf(text, previous);
    // The key is the id times 3 plus the kind, so row 5 with kind 2 gets 17; overflowText must
    // compute it the same way.
    if (number == TextTable::Overflow)
        m_overflow.emplace(quint64(id) * 3 + quint64(kind), text);
    return number;
}

const QString &ResultRows::overflowText(RowId id, Coded kind) const
{
    return m_overflow.at(quint64(id) * 3 + quint64(kind));
}

void ResultRows::clear()
{
    // Assigning fresh containers gives the memory back, where clear() could keep the capacity.
    m_blocks = decltype(m_blocks)();
    m_size = 0;
    for (TextTable &table : m_tables)
        table = TextTable();
    m_overflow = decltype(m_overflow)();
}

ResultItem ResultRows::item(RowId id) const
{
    ResultItem item;
    for (int column = 0; column < ColumnCount; ++column)
        item.text[column] = text(id, column);
    item.tag = tag(id);
    return item;
}
