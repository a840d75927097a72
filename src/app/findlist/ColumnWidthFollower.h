#pragma once

#include "app/findlist/ColumnFit.h"
#include "app/findlist/ResultRows.h"

#include <QFont>
#include <QSet>

#include <unordered_map>
#include <utility>
#include <vector>

// The widest texts of the result list's columns, estimated as rows become
// visible, so that fitting the columns at the end of a search reads no row
// again: each name and, where the font's digits differ in width, each date
// by its own estimate; each folder once, by its parent's estimate and its
// own name; the sizes, attributes and date forms by the few distinct texts
// they come in. Only the texts that may be widest are made and measured.
class ColumnWidthFollower {
public:
    using RowId = ResultRows::RowId;

    explicit ColumnWidthFollower(const QFont &font);
    ColumnWidthFollower(const ColumnWidthFollower &) = delete;
    ColumnWidthFollower &operator=(const ColumnWidthFollower &) = delete;

    // Looks at the rows from the last call's count up to count.
    void follow(const ResultRows &rows, RowId count);
    RowId followed() const { return m_followed; }
    const QFont &font() const { return m_widths.font(); }
    // The widest text of each column among the rows followed, exact.
    std::vector<double> widest(const ResultRows &rows);

    // Wider than this no column is made: a deep folder's text can run to
    // millions of pixels, and is not measured to the pixel.
    static constexpr double MaxTextWidth = 30000;

    // The widest of many texts known by a number, from their estimates: the
    // texts that may be widest are kept and measured at the end.
    class Widest {
    public:
        void consider(double estimate, quint64 id);
        // textOf(id) makes a text; eachId(f) calls f(estimate, id) for every
        // text again, for when the kept ones cannot settle it.
        template <typename TextOf, typename EachId>
        double settle(TextWidths &widths, const TextOf &textOf, const EachId &eachId) const;

    private:
        double m_best = -1;
        quint64 m_bestId = 0;
        std::vector<std::pair<double, quint64>> m_candidates;
        bool m_overflowed = false;
    };

private:
    double folderEstimate(const FolderNode &folder);

    TextWidths m_widths;
    RowId m_followed = 0;
    Widest m_names;
    Widest m_folders; // by folder id
    ResultRows::FolderId m_foldersFollowed = 0;
    std::unordered_map<const FolderNode *, double> m_folderEstimates;
    Widest m_dates[ResultRows::DateCount]; // by row, when digits differ in width
    // The distinct texts of the columns that have few.
    QSet<QString> m_sizeTexts;
    quint64 m_attributesSeen = 0; // by the six bits the text shows
    QSet<QString> m_dateForms[ResultRows::DateCount];
};
