/*
 * Stores result rows in fixed-size blocks and gives their texts back. append shares the folder
 * text with the row before, packs the dates, and replaces size, attribute and tag texts by 16-bit
 * numbers from one TextTable per kind. A date of another form, or a text that a full table
 * refuses, goes to m_overflow under a key made of row id and kind, where unpackedDate and
 * overflowText find it. The numbers mean something only together with their tables, so clear
 * empties all of these at once.
 */
#include "app/findlist/ResultRows.h"

#include <algorithm>
#include <cstring>
#include <optional>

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
    // Assigning makes both strings share one buffer and frees the duplicate; strings that share
    // already are left alone.
    if (text.constData() != other.constData() && sameText(text, other))
        text = other;
}

// Must be a power of two, because slotOf masks the hash with the slot count minus one; growIndex
// doubles it and so keeps the rule.
constexpr size_t InitialSlots = 256;

// A length that does not fit says only "long"; the texts then compare whole.
quint16 keyLength(const QString &text)
{
    return quint16(std::min<qsizetype>(text.size(), 0xFFFF));
}

// The size column's texts: a count up to 2048, alone or followed by a unit.
constexpr size_t SizeCounts = 2049;
// No unit, KB, MB, GB and TB, numbered 0 to 4 below.
constexpr size_t SizeUnits = 5;

// The index of a size text read as count and unit, written as the size
// texts are (no leading zeros), so that the index gives back that very text.
std::optional<size_t> sizeTextIndex(const QString &text)
{
    const qsizetype size = text.size();
    // The longest form is four digits and a two-letter unit.
    if (size == 0 || size > 6)
        return std::nullopt;
    qsizetype digits = 0;
    size_t count = 0;
    while (digits < size && digits < 4 && text[digits] >= u'0' && text[digits] <= u'9') {
        count = count * 10 + size_t(text[digits].unicode() - u'0');
        ++digits;
    }
    // "010" would get the index of "10" and come back as that text, so leading zeros are refused;
    // "0" alone passes.
    if (digits == 0 || count >= SizeCounts || (digits > 1 && text[0] == u'0'))
        return std::nullopt;
    size_t unit = 0;
    if (digits < size) {
        if (size - digits != 2 || text[size - 1] != u'B')
            return std::nullopt;
        switch (text[digits].unicode()) {
        case u'K':
            unit = 1;
            break;
        case u'M':
            unit = 2;
            break;
        case u'G':
            unit = 3;
            break;
        case u'T':
            unit = 4;
            break;
        default:
            return std::nullopt;
        }
    }
    // "10" gives 10 and "10KB" gives 1 * 2049 + 10 = 2059; counts stay below SizeCounts, so the
    // units' ranges do not overlap.
    return unit * SizeCounts + count;
}

} // namespace

ResultRows::TextTable::TextTable()
    : m_slots(InitialSlots, Slot{EmptySlot, 0})
{
    // Number 0 is the empty text, the tag of every entry on disk.
    m_texts.emplace_back();
    m_keys.push_back({hashOf(QString()), 0, {}});
}

quint16 ResultRows::TextTable::numberOf(const QString &text, quint16 previous)
{
    if (text.isEmpty())
        return 0;
    const quint32 hash = hashOf(text);
    // Neighbouring entries often share the text (attributes, "<Dir>").
    if (previous != Overflow && matches(previous, text, hash))
        return previous;
    const size_t slot = slotOf(text, hash);
    if (m_slots[slot].number != EmptySlot)
        return m_slots[slot].number;
    // A full table still finds the texts it holds but takes no new ones; the caller then has to
    // keep the text itself.
    if (m_texts.size() >= Overflow)
        return Overflow;
    const auto number = quint16(m_texts.size());
    m_texts.push_back(text);
    Key key{hash, keyLength(text), {}};
    // A text this short is held whole in its key, so matches can compare it without reaching for
    // the string.
    if (text.size() <= KeyUnits)
        std::memcpy(key.units, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    m_keys.push_back(key);
    m_slots[slot] = {number, quint16(hash >> 16)};
    // At least half the slots stay free, so the probing in slotOf comes to an end. With 256 slots,
    // the 129th text, counting the empty one, doubles them to 512.
    if (m_texts.size() * 2 > m_slots.size())
        growIndex();
    return number;
}

quint32 ResultRows::TextTable::hashOf(const QString &text)
{
    quint64 hash = 14695981039346656037ULL;
    for (const QChar ch : text)
        hash = (hash ^ ch.unicode()) * 1099511628211ULL;
    // Folds the high half into the low one, since only 32 bits are kept: the low bits choose the
    // slot and the top 16 are stored in it.
    return quint32(hash ^ (hash >> 32));
}

// The number indexes m_keys unchecked, so callers test for Overflow or EmptySlot first.
bool ResultRows::TextTable::matches(quint16 number, const QString &text, quint32 hash) const
{
    const Key &key = m_keys[number];
    if (key.hash != hash || key.length != keyLength(text))
        return false;
    if (text.size() <= KeyUnits)
        return std::memcmp(key.units, text.utf16(), size_t(text.size()) * sizeof(char16_t)) == 0;
    return sameText(m_texts[number], text);
}

// The slot holding text, or the empty slot where it would go.
size_t ResultRows::TextTable::slotOf(const QString &text, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = size_t(hash) & mask;
    const auto hashHigh = quint16(hash >> 16);
    // A taken slot sends the search to the next one, wrapping at the end. The stored hash bits
    // turn most other texts away before their keys are read.
    while (m_slots[slot].number != EmptySlot
           && (m_slots[slot].hashHigh != hashHigh || !matches(m_slots[slot].number, text, hash)))
        slot = (slot + 1) & mask;
    return slot;
}

void ResultRows::TextTable::growIndex()
{
    // This wipes every slot; they are filled again from the hashes kept in m_keys. Number 0 is
    // left out because numberOf returns early for the empty text.
    m_slots.assign(m_slots.size() * 2, Slot{EmptySlot, 0});
    const size_t mask = m_slots.size() - 1;
    // The texts are distinct, so each only needs a free slot.
    for (size_t number = 1; number < m_texts.size(); ++number) {
        const quint32 hash = m_keys[number].hash;
        size_t slot = size_t(hash) & mask;
        while (m_slots[slot].number != EmptySlot)
            slot = (slot + 1) & mask;
        m_slots[slot] = {quint16(number), quint16(hash >> 16)};
    }
}

ResultRows::ResultRows()
    : m_sizeNumbers(SizeUnits * SizeCounts, 0)
{
}

ResultRows::~ResultRows() = default;

ResultRows::RowId ResultRows::append(ResultItem &&item)
{
    // Adding a block moves only the pointers to the blocks, so existing rows keep their place in
    // memory.
    if (m_size % BlockSize == 0)
        m_blocks.push_back(std::make_unique<Row[]>(BlockSize));
    const RowId id = m_size;
    Row &r = row(id);
    const Row *previous = id > 0 ? &row(id - 1) : nullptr;
    r.name = std::move(item.text[NameColumn]);
    // Entries of one folder carry the same folder text; one shared copy
    // saves a string per cell.
    if (previous)
        shareIfEqual(item.text[FolderColumn], previous->folder);
    r.folder = std::move(item.text[FolderColumn]);
    for (int d = 0; d < DateCount; ++d)
        r.dates[d] = packDate(id, d, item.text[FirstDateColumn + d]);
    // The first row has no previous number; 0, the number of the empty text, exists in every table
    // and stands in for it.
    r.size = encodeSize(id, item.text[SizeColumn], previous ? previous->size : 0);
    r.attributes = encode(id, Coded::Attributes, item.text[AttributeColumn], previous ? previous->attributes : 0);
    r.tag = encode(id, Coded::Tag, item.tag, previous ? previous->tag : 0);
    ++m_size;
    return id;
}

// A text of another form is stored whole for this row. The first packed text of each date column
// is also kept, as the sample that dateForms hands out.
PackedDate::Value ResultRows::packDate(RowId id, int date, const QString &text)
{
    const PackedDate::Value value = PackedDate::pack(text);
    if (value == PackedDate::NotPacked)
        m_overflow.emplace(overflowKey(id, dateKind(FirstDateColumn + date)), text);
    else if (value != PackedDate::Empty && m_dateSamples[date].isNull())
        m_dateSamples[date] = text;
    return value;
}

const QString &ResultRows::unpackedDate(RowId id, int column) const
{
    return m_overflow.at(overflowKey(id, dateKind(column)));
}

int ResultRows::compareAsTexts(const SortCell &a, const SortCell &b)
{
    // Two buffers, because both views must hold their text during the comparison. An empty date
    // unpacks to an empty view, which orders before any other text.
    PackedDate::Buffer bufferA;
    PackedDate::Buffer bufferB;
    const QStringView textA = a.date == PackedDate::NotPacked ? a.text : PackedDate::unpack(a.date, bufferA);
    const QStringView textB = b.date == PackedDate::NotPacked ? b.text : PackedDate::unpack(b.date, bufferB);
    return textA.compare(textB);
}

quint16 ResultRows::encode(RowId id, Coded kind, const QString &text, quint16 previous)
{
    const quint16 number = m_tables[int(kind)].numberOf(text, previous);
    if (number == TextTable::Overflow)
        m_overflow.emplace(overflowKey(id, quint64(kind)), text);
    return number;
}

quint16 ResultRows::encodeSize(RowId id, const QString &text, quint16 previous)
{
    const std::optional<size_t> index = sizeTextIndex(text);
    if (!index)
        return encode(id, Coded::Size, text, previous);
    // Remembers the table number for each size text, so a text met before needs no hashing. 0 can
    // mean "not known yet" because only the empty text has that number, and sizeTextIndex refuses
    // it.
    quint16 &known = m_sizeNumbers[*index];
    if (known != 0)
        return known;
    const quint16 number = encode(id, Coded::Size, text, previous);
    // Overflow must not be remembered: the early return above would then skip encode, which stores
    // the text for each such row.
    if (number != TextTable::Overflow)
        known = number;
    return number;
}

const QString &ResultRows::overflowText(RowId id, Coded kind) const
{
    // at() throws when the key is missing, so this may be called only for a row that holds the
    // Overflow number of this kind.
    return m_overflow.at(overflowKey(id, quint64(kind)));
}

void ResultRows::clear()
{
    m_blocks.clear();
    m_size = 0;
    for (TextTable &table : m_tables)
        table = TextTable();
    m_overflow = decltype(m_overflow)();
    // These numbers refer to the tables just replaced; left in place, they would give new rows the
    // wrong size texts.
    m_sizeNumbers.assign(m_sizeNumbers.size(), 0);
    for (QString &sample : m_dateSamples)
        sample = QString();
}

ResultItem ResultRows::item(RowId id) const
{
    ResultItem item;
    for (int column = 0; column < ColumnCount; ++column)
        item.text[column] = text(id, column);
    item.tag = tag(id);
    return item;
}

// The pointers lead into the table and the overflow texts, so use them before the next append or
// clear. The texts of pending rows are included.
std::vector<const QString *> ResultRows::codedTexts(int column) const
{
    Q_ASSERT(isCodedColumn(column));
    const Coded kind = column == SizeColumn ? Coded::Size : Coded::Attributes;
    std::vector<const QString *> texts;
    for (const QString &text : m_tables[int(kind)].texts())
        texts.push_back(&text);
    appendOverflowTexts(quint64(kind), texts);
    return texts;
}

std::vector<const QString *> ResultRows::dateForms(int column) const
{
    Q_ASSERT(isDateColumn(column));
    std::vector<const QString *> texts;
    // The sample is null until a packed date has been stored in this column.
    if (!m_dateSamples[column - FirstDateColumn].isNull())
        texts.push_back(&m_dateSamples[column - FirstDateColumn]);
    appendOverflowTexts(dateKind(column), texts);
    return texts;
}

void ResultRows::appendOverflowTexts(quint64 kind, std::vector<const QString *> &texts) const
{
    // All kinds share one map, so this walks every overflow text and picks the kind by the key's
    // remainder.
    for (const auto &[key, text] : m_overflow) {
        if (key % OverflowKinds == kind)
            texts.push_back(&text);
    }
}
