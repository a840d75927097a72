/*
 * Estimates column widths while the search is still adding rows. Each follow call starts at the
 * row where the last one stopped and feeds the texts to the fits of their columns.
 */
#include "app/findlist/ColumnWidthFollower.h"

ColumnWidthFollower::ColumnWidthFollower(const QFont &font)
    : m_widths(font)
{
    // Name and folder are read in place from the rows, so these fits may point at the previous
    // text instead of copying it.
    m_fits[ResultRows::NameColumn].emplace(m_widths, true);
    m_fits[ResultRows::FolderColumn].emplace(m_widths, true);
    // With tabular digits the date columns get no fit, and follow passes over them.
    if (!m_widths.digitsAreTabular()) {
        for (int d = 0; d < ResultRows::DateCount; ++d)
            m_fits[size_t(ResultRows::FirstDateColumn + d)].emplace(m_widths, false);
    }
}

void ColumnWidthFollower::follow(const ResultRows &rows, RowId count)
{
    for (RowId id = m_followed; id < count; ++id) {
        for (int column = 0; column < ResultRows::ColumnCount; ++column) {
            std::optional<ColumnFit> &fit = m_fits[size_t(column)];
            if (!fit)
                continue;
            if (!ResultRows::isDateColumn(column)) {
                fit->considerEstimate(rows.storedText(id, column));
                continue;
            }
            // Texts that are not packed live in a map the search still
            // fills; they are fitted at the end (ResultRows::dateForms).
            const PackedDate::Value date = rows.packedDate(id, column);
            if (date != PackedDate::NotPacked && date != PackedDate::Empty)
                fit->considerEstimate(PackedDate::unpack(date));
        }
    }
    m_followed = std::max(m_followed, count);
}
