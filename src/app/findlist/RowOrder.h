#pragma once

#include "app/findlist/ResultRows.h"

#include <QtGlobal>

#include <deque>
#include <string>
#include <vector>

// How the result list orders its rows by one column: names and folders as
// their texts compare (UTF-16 code units, as the list always has), sizes by
// their byte counts with folders ("<Dir>") after them as their text goes,
// attributes as their texts, dates by time.
class RowOrder {
public:
    using RowId = ResultRows::RowId;

    // A row's place in one column's order, beside its id while sorting, so
    // that a comparison does not first have to reach the row.
    struct Key {
        quint64 major = 0;
        quint64 minor = 0;
        const char *text = nullptr; // a name's UTF-8 bytes
        quint32 textSize = 0;
        RowId id = 0;
    };

    // Made for the rows there are now; folders' places are worked out once
    // here, from the tree the folder records form.
    RowOrder(const ResultRows &rows, int column);

    Key keyOf(RowId id) const;
    static int compare(const Key &a, const Key &b);
    int compare(RowId a, RowId b) const { return compare(keyOf(a), keyOf(b)); }

    // UTF-8 texts in the order of their UTF-16 forms.
    static int compareUtf8AsUtf16(const char *a, size_t aSize, const char *b, size_t bSize);

private:
    void rankFolders();

    const ResultRows &m_rows;
    int m_column;
    std::vector<quint32> m_folderRanks; // by folder id
    mutable std::deque<std::string> m_converted; // names that are not UTF-8, as shown
};
