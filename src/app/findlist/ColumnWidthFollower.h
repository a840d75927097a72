#pragma once

#include "app/findlist/ColumnFit.h"
#include "app/findlist/ResultRows.h"

#include <QFont>

#include <array>
#include <optional>

// The widest-text estimates of the columns that hold a text per row (name,
// folder, and the dates where the font's digits differ in width), taken as
// rows become visible, so that fitting the columns at the end of a search
// does not read every row again. Measured against a helper thread doing the
// same, this costs the window no time: the rows are still in the cache.
class ColumnWidthFollower {
public:
    using RowId = ResultRows::RowId;
    // One fit per column; none for the columns fitted from their few distinct
    // texts or forms (ResultRows::codedTexts, dateForms).
    using Fits = std::array<std::optional<ColumnFit>, ResultRows::ColumnCount>;

    explicit ColumnWidthFollower(const QFont &font);
    ColumnWidthFollower(const ColumnWidthFollower &) = delete;
    ColumnWidthFollower &operator=(const ColumnWidthFollower &) = delete;

    // Looks at the rows from the last call's count up to count.
    void follow(const ResultRows &rows, RowId count);
    RowId followed() const { return m_followed; }
    // The fits so far; they measure with widths(), which lives as long as
    // this object.
    Fits takeFits() { return std::move(m_fits); }
    TextWidths &widths() { return m_widths; }

private:
    TextWidths m_widths;
    Fits m_fits;
    RowId m_followed = 0;
};
