#pragma once

#include "app/findlist/PackedDate.h"
#include "search/ResultItem.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <unordered_map>
#include <vector>

// The rows of the result list in arrival order, kept compactly: repeated
// texts are shared, and the size, attribute and tag texts, of which few
// distinct ones exist, are kept once each and named by a number per row.
class ResultRows {
public:
    using RowId = quint32;
    static constexpr int ColumnCount = 7;
    static constexpr int NameColumn = 0;
    static constexpr int FolderColumn = 1;
    static constexpr int SizeColumn = 2;
    static constexpr int AttributeColumn = 3;
    static constexpr int FirstDateColumn = 4;
    static constexpr int DateCount = 3;

    ResultRows();
    ~ResultRows();

    RowId append(ResultItem &&item);
    void clear();
    RowId size() const { return m_size; }

    static bool isDateColumn(int column) { return column >= FirstDateColumn && column < FirstDateColumn + DateCount; }
    // The size and attribute columns keep few distinct texts.
    static bool isCodedColumn(int column) { return column == SizeColumn || column == AttributeColumn; }

    QString text(RowId id, int column) const
    {
        if (!isDateColumn(column))
            return storedText(id, column);
        const PackedDate::Value value = packedDate(id, column);
        return value == PackedDate::NotPacked ? unpackedDate(id, column) : PackedDate::unpack(value);
    }
    // Inline: whole-list passes (sorting, column fitting) call these per cell.
    // Every column but the dates keeps its texts as strings.
    const QString &storedText(RowId id, int column) const
    {
        Q_ASSERT(!isDateColumn(column));
        const Row &r = row(id);
        switch (column) {
        case NameColumn:
            return r.name;
        case FolderColumn:
            return r.folder;
        case SizeColumn:
            return decode(id, Coded::Size, r.size);
        default:
            return decode(id, Coded::Attributes, r.attributes);
        }
    }
    PackedDate::Value packedDate(RowId id, int column) const { return row(id).dates[column - FirstDateColumn]; }
    // The text of a date cell that is not packed.
    const QString &unpackedDate(RowId id, int column) const;
    const QString &tag(RowId id) const { return decode(id, Coded::Tag, row(id).tag); }
    ResultItem item(RowId id) const;

    // A cell as sorting compares it: a packed date, or a text.
    struct SortCell {
        QStringView text;
        PackedDate::Value date = PackedDate::NotPacked;
    };
    SortCell sortCell(RowId id, int column) const
    {
        if (!isDateColumn(column))
            return {storedText(id, column)};
        const PackedDate::Value value = packedDate(id, column);
        if (value == PackedDate::NotPacked)
            return {unpackedDate(id, column)};
        return {{}, value};
    }
    // Plain UTF-16 code-unit order of the texts.
    static int compare(const SortCell &a, const SortCell &b)
    {
        if (a.date != PackedDate::NotPacked && b.date != PackedDate::NotPacked)
            return a.date < b.date ? -1 : (a.date > b.date ? 1 : 0);
        return compareAsTexts(a, b);
    }

    // All the texts of a coded column's rows (and at most the empty text more).
    std::vector<const QString *> codedTexts(int column) const;
    // For a date column: one packed date's text, which stands for all of them
    // where the digits share one width, and every text that is not packed.
    std::vector<const QString *> dateForms(int column) const;

private:
    // Up to 65534 distinct texts; more go to the per-cell overflow map. Its
    // own small open-addressing index: looked up for every listed entry.
    class TextTable {
    public:
        static constexpr quint16 Overflow = 0xFFFF;
        TextTable();
        // previous: the number the row before got, tried first.
        quint16 numberOf(const QString &text, quint16 previous);
        const QString &at(quint16 number) const { return m_texts[number]; }
        const std::vector<QString> &texts() const { return m_texts; }

    private:
        static constexpr quint16 EmptySlot = 0;
        static constexpr qsizetype KeyUnits = 9;
        // Each text's hash and, when short, its code units, side by side:
        // a lookup compares there instead of reaching each text's own block.
        struct Key {
            quint32 hash;
            quint16 length;
            char16_t units[KeyUnits];
        };
        static quint32 hashOf(const QString &text);
        bool matches(quint16 number, const QString &text, quint32 hash) const;
        size_t slotOf(const QString &text, quint32 hash) const;
        void growIndex();

        std::vector<QString> m_texts;
        std::vector<Key> m_keys; // by number, as m_texts
        // Numbers by hash, with the hash's high half to pass over other
        // texts' slots unread; number 0 is never indexed.
        struct Slot {
            quint16 number;
            quint16 hashHigh;
        };
        std::vector<Slot> m_slots;
    };

    struct Row {
        QString name;
        QString folder;
        PackedDate::Value dates[DateCount];
        quint16 size;
        quint16 attributes;
        quint16 tag;
    };

    enum class Coded { Size, Attributes, Tag };
    // The per-cell overflow map holds the coded kinds and the dates.
    static constexpr quint64 CodedKinds = 3;
    static constexpr quint64 OverflowKinds = CodedKinds + DateCount;
    static quint64 overflowKey(RowId id, quint64 kind) { return quint64(id) * OverflowKinds + kind; }
    static quint64 dateKind(int column) { return CodedKinds + quint64(column - FirstDateColumn); }
    void appendOverflowTexts(quint64 kind, std::vector<const QString *> &texts) const;
    static int compareAsTexts(const SortCell &a, const SortCell &b);

    Row &row(RowId id) { return m_blocks[id / BlockSize][id % BlockSize]; }
    const Row &row(RowId id) const { return m_blocks[id / BlockSize][id % BlockSize]; }
    quint16 encode(RowId id, Coded kind, const QString &text, quint16 previous);
    quint16 encodeSize(RowId id, const QString &text, quint16 previous);
    const QString &decode(RowId id, Coded kind, quint16 number) const
    {
        if (number == TextTable::Overflow)
            return overflowText(id, kind);
        return m_tables[int(kind)].at(number);
    }
    const QString &overflowText(RowId id, Coded kind) const;
    PackedDate::Value packDate(RowId id, int date, const QString &text);

    // Fixed blocks, so growth never moves rows: a single vector's
    // reallocation would briefly hold every row twice.
    static constexpr RowId BlockSize = 4096;
    std::vector<std::unique_ptr<Row[]>> m_blocks;
    RowId m_size = 0;
    TextTable m_tables[3];
    std::unordered_map<quint64, QString> m_overflow;
    // The first packed date's text of each date column.
    QString m_dateSamples[DateCount];
    // Size texts read as a count and a unit, by that reading's index; 0 while
    // that text has no number yet. Small enough to stay in the cache, unlike
    // the hash index, which a walk's system calls push out between entries.
    std::vector<quint16> m_sizeNumbers;
};
