// AutoSizeColumns for the result list, over its stored rows.
#include "app/findlist/FindListView.h"

#include "app/findlist/AutoSizeColumns.h"
#include "app/findlist/ColumnFit.h"
#include "app/findlist/ColumnWidthFollower.h"
#include "app/findlist/FindListModel.h"

#include <array>
#include <optional>
#include <vector>

namespace {

// The result list's cells, read in the order the rows arrived. A packed
// date is made a text only where its width may differ from another's.
class ListCells {
public:
    ListCells(const ResultRows &rows, std::vector<ColumnFit> &fits, bool tabularDigits)
        : m_rows(rows)
        , m_fits(fits)
        , m_tabularDigits(tabularDigits)
    {
    }

    // Passes the texts of one stored row to the given ColumnFit method. The index is an arrival
    // position, not a display row, and each column number indexes m_fits directly, so that vector
    // must hold one fit per column in column order.
    void consider(int index, const std::vector<int> &columns, void (ColumnFit::*consider)(const QString &))
    {
        const auto id = ResultRows::RowId(index);
        for (int column : columns) {
            ColumnFit &fit = m_fits[size_t(column)];
            if (!ResultRows::isDateColumn(column)) {
                (fit.*consider)(m_rows.storedText(id, column));
                continue;
            }
            const PackedDate::Value date = m_rows.packedDate(id, column);
            // A date of another form is kept as a text of its own and goes to the fit each time;
            // an empty date has nothing to measure and is skipped.
            if (date == PackedDate::NotPacked) {
                (fit.*consider)(m_rows.unpackedDate(id, column));
            } else if (date != PackedDate::Empty && !sampleStandsIn(column, consider)) {
                (fit.*consider)(PackedDate::unpack(date));
            }
        }
    }

private:
    // With digits of one width every packed date measures as the first.
    bool sampleStandsIn(int column, void (ColumnFit::*consider)(const QString &))
    {
        if (!m_tabularDigits)
            return false;
        // Each of the two methods must see one date per column itself, so each has its own flags.
        // Of 1000 packed dates in a column, the first returns false and is measured, the other 999
        // return true and are skipped.
        auto &seen = consider == &ColumnFit::considerEstimate ? m_sampleEstimated : m_sampleMeasured;
        const bool stood = seen[size_t(column - ResultRows::FirstDateColumn)];
        seen[size_t(column - ResultRows::FirstDateColumn)] = true;
        return stood;
    }

    const ResultRows &m_rows;
    std::vector<ColumnFit> &m_fits;
    bool m_tabularDigits;
    std::array<bool, ResultRows::DateCount> m_sampleEstimated{};
    std::array<bool, ResultRows::DateCount> m_sampleMeasured{};
};

// Date columns hold copies of the texts made from packed dates.
ColumnFit listColumnFit(TextWidths &widths, int column)
{
    // False for date columns, because PackedDate::unpack returns a temporary QString that is gone
    // once the consider call ends.
    return ColumnFit(widths, !ResultRows::isDateColumn(column));
}

// Expects fits that already hold their estimates. The new ListCells starts with clear sample
// flags, so the first packed date it meets in a column is looked at again, whatever an earlier
// pass skipped.
std::vector<double> settleListWidths(const FindListModel &list, std::vector<ColumnFit> &fits, const TextWidths &widths)
{
    ListCells cells(list.storedRows(), fits, widths.digitsAreTabular());
    return settleExactWidths(fits, list.itemCount(), [&](int index, const std::vector<int> &columns, auto consider) {
        cells.consider(index, columns, consider);
    });
}

std::vector<double> widestListTexts(const FindListModel &list, TextWidths &widths)
{
    std::vector<ColumnFit> fits;
    std::vector<int> all;
    for (int column = 0; column < FindListModel::ColumnCount; ++column) {
        fits.push_back(listColumnFit(widths, column));
        all.push_back(column);
    }
    ListCells cells(list.storedRows(), fits, widths.digitsAreTabular());
    // The visible rows are the first stored ones, so this index serves as a stored row id and
    // pending rows stay out.
    for (int index = 0; index < list.itemCount(); ++index)
        cells.consider(index, all, &ColumnFit::considerEstimate);
    return settleListWidths(list, fits, widths);
}

// The estimates the view gathered while rows arrived; the columns of few
// distinct texts or forms are estimated from those.
std::vector<double> widestFollowedTexts(const FindListModel &list, ColumnWidthFollower &follower)
{
    const ResultRows &rows = list.storedRows();
    // This moves the fits out of the follower, but they still measure with its TextWidths, so the
    // follower must live until the widths are settled.
    ColumnWidthFollower::Fits followed = follower.takeFits();
    std::vector<ColumnFit> fits;
    for (int column = 0; column < FindListModel::ColumnCount; ++column) {
        std::optional<ColumnFit> &fit = followed[size_t(column)];
        if (!fit)
            fit.emplace(listColumnFit(follower.widths(), column));
        // With three attribute texts in 100000 rows, this takes four estimates, the empty text
        // being in the table too.
        if (ResultRows::isCodedColumn(column)) {
            for (const QString *text : rows.codedTexts(column))
                fit->considerEstimate(*text);
        } else if (ResultRows::isDateColumn(column)) {
            for (const QString *text : rows.dateForms(column))
                fit->considerEstimate(*text);
        }
        fits.push_back(std::move(*fit));
    }
    return settleListWidths(list, fits, follower.widths());
}

} // namespace

void AutoSizeColumns(FindListView *view)
{
    const FindListModel *list = view->listModel();
    // Taken before the test for an empty list, so that following ends in that case as well.
    const std::unique_ptr<ColumnWidthFollower> follower = view->takeFollower();
    if (!list || list->itemCount() == 0) {
        view->viewport()->update();
        return;
    }
    // A follower that comes back has covered every visible row in the view's current font, so its
    // estimates can be used as they are; null means reading all rows again.
    if (follower) {
        SetColumnsToTextWidths(view, widestFollowedTexts(*list, *follower));
        return;
    }
    TextWidths widths(view->font());
    SetColumnsToTextWidths(view, widestListTexts(*list, widths));
}
