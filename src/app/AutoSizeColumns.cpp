/*
 * Sizes a view's columns in two stages: a cheap estimate of every text, then exact measuring where
 * the estimate leaves the widest text open. The estimates come from one of three sources: those
 * gathered during a search, the result list's stored rows, or the display texts of some other
 * model. All three end in settleWidths, which must run after the estimates because it relies on
 * the candidates they left. AutoSizeColumns rounds the resulting widths up and adds the cell
 * padding.
 */
#include "AutoSizeColumns.h"

#include "ColumnFit.h"
#include "FindListModel.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The exact widths: candidates first, then a pass over the rows only for the
// columns whose candidates did not settle the widest text.
template <typename ConsiderRow>
std::vector<double> settleWidths(std::vector<ColumnFit> &fits, int rows, const ConsiderRow &considerRow)
{
    // startExactPass is called on each fit before any widest() is read; it also tells whether the
    // column still needs its rows measured.
    std::vector<int> unsettled;
    for (size_t column = 0; column < fits.size(); ++column) {
        if (fits[column].startExactPass())
            unsettled.push_back(int(column));
    }
    if (!unsettled.empty()) {
        // The row loop is outermost, so the rows are walked once however many columns are
        // unsettled, and not at all when there are none.
        for (int row = 0; row < rows; ++row)
            considerRow(row, unsettled, &ColumnFit::considerExact);
    }
    std::vector<double> widest;
    for (const ColumnFit &fit : fits)
        widest.push_back(fit.widest());
    return widest;
}

// Any item model, through its display texts.
std::vector<double> widestModelTexts(QAbstractItemModel *model, const QModelIndex &root, int rows, int columns,
                                     TextWidths &widths)
{
    // The texts come from temporary strings here, so the fits get the same false that
    // listColumnFit passes for dates unpacked on the fly.
    std::vector<ColumnFit> fits(size_t(columns), ColumnFit(widths, false));
    std::vector<int> all;
    for (int column = 0; column < columns; ++column)
        all.push_back(column);
    // The pass is handed in as a pointer to a ColumnFit member, so this one reader serves both the
    // estimates and the exact measuring.
    const auto considerRow = [&](int row, const std::vector<int> &which, auto consider) {
        for (int column : which)
            (fits[size_t(column)].*consider)(model->data(model->index(row, column, root), Qt::DisplayRole).toString());
    };
    for (int row = 0; row < rows; ++row)
        considerRow(row, all, &ColumnFit::considerEstimate);
    return settleWidths(fits, rows, considerRow);
}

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

    // The index is taken directly as a row id, which is storage order and not the order a sorted
    // view shows. That is enough, since a maximum does not depend on order.
    void consider(int index, const std::vector<int> &columns, void (ColumnFit::*consider)(const QString &))
    {
        const auto id = ResultRows::RowId(index);
        for (int column : columns) {
            ColumnFit &fit = m_fits[size_t(column)];
            if (!ResultRows::isDateColumn(column)) {
                (fit.*consider)(m_rows.storedText(id, column));
                continue;
            }
            // Three cases: a date kept as text is considered as it stands, an empty one adds
            // nothing, and a packed one is unpacked unless an earlier date already stood in for
            // it.
            const PackedDate::Value date = m_rows.packedDate(id, column);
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
        // Each pass has its own flags. With a shared one, the date considered in the estimate
        // would make the exact pass skip every packed date and leave the column unmeasured. Within
        // a pass, the first packed date of a column returns false and is considered; the second
        // returns true and is skipped.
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
    return ColumnFit(widths, !ResultRows::isDateColumn(column));
}

// Expects fits that have already had their estimates. The new ListCells starts with clear sample
// flags, so one packed date per column can still be measured exactly.
std::vector<double> settleListWidths(const FindListModel &list, std::vector<ColumnFit> &fits, const TextWidths &widths)
{
    ListCells cells(list.storedRows(), fits, widths.digitsAreTabular());
    return settleWidths(fits, list.itemCount(), [&](int index, const std::vector<int> &columns, auto consider) {
        cells.consider(index, columns, consider);
    });
}

// The path without gathered estimates: each stored row is read once for the estimates, and
// possibly again for the columns that stay unsettled.
std::vector<double> widestListTexts(const FindListModel &list, TextWidths &widths)
{
    std::vector<ColumnFit> fits;
    std::vector<int> all;
    for (int column = 0; column < FindListModel::ColumnCount; ++column) {
        fits.push_back(listColumnFit(widths, column));
        all.push_back(column);
    }
    ListCells cells(list.storedRows(), fits, widths.digitsAreTabular());
    for (int index = 0; index < list.itemCount(); ++index)
        cells.consider(index, all, &ColumnFit::considerEstimate);
    return settleListWidths(list, fits, widths);
}

// The estimates the search gathered while rows arrived; the columns of few
// distinct texts or forms are estimated from those.
std::vector<double> widestFollowedTexts(const FindListModel &list, ColumnWidthFollower::Fits &followed,
                                        TextWidths &widths)
{
    const ResultRows &rows = list.storedRows();
    std::vector<ColumnFit> fits;
    for (int column = 0; column < FindListModel::ColumnCount; ++column) {
        // Columns the follower left out arrive without a fit and get an empty one here, to be
        // filled from their distinct texts below.
        std::optional<ColumnFit> &fit = followed[size_t(column)];
        if (!fit)
            fit.emplace(listColumnFit(widths, column));
        // A coded column costs one estimate per distinct text instead of one per row: three texts
        // shared by 100000 rows take three calls.
        if (ResultRows::isCodedColumn(column)) {
            for (const QString *text : rows.codedTexts(column))
                fit->considerEstimate(*text);
        } else if (ResultRows::isDateColumn(column)) {
            for (const QString *text : rows.dateForms(column))
                fit->considerEstimate(*text);
        }
        // The fit is moved out, so the followed array is used up after this loop.
        fits.push_back(std::move(*fit));
    }
    return settleListWidths(list, fits, widths);
}

std::vector<double> widestTexts(QAbstractItemModel *model, const QModelIndex &root, int rows, int columns,
                                TextWidths &widths)
{
    // The result list is measured from its own storage, so root, rows and columns go unused for
    // it. Its answer has FindListModel::ColumnCount entries, and the model's columnCount must not
    // exceed that, because AutoSizeColumns indexes the answer by column.
    if (auto *list = qobject_cast<FindListModel *>(model)) {
        if (std::optional<ColumnWidthFollower::Fits> followed = list->takeFollowedFits(widths))
            return widestFollowedTexts(*list, *followed, widths);
        return widestListTexts(*list, widths);
    }
    return widestModelTexts(model, root, rows, columns, widths);
}

// What the item delegate adds around the text, as Qt's own size hint does.
int cellPadding(const QTreeView *view, int column)
{
    // The margin applies on both sides: a style metric of 2 gives a text margin of 3 and a padding
    // of 6.
    const int textMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int padding = 2 * textMargin;
    // A negative treePosition means that the tree sits in whichever column is shown first, so
    // moving the header sections can change which column needs the indentation.
    const int treeColumn = view->treePosition() >= 0 ? view->treePosition() : view->header()->logicalIndex(0);
    if (column == treeColumn && view->rootIsDecorated())
        padding += view->indentation();
    return padding;
}

} // namespace

void AutoSizeColumns(QTreeView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // Only the direct children of the view's root are measured, which is why cellPadding adds a
    // single level of indentation.
    const QModelIndex root = view->rootIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    if (rows > 0) {
        // Widths are measured in the view's current font, so a later font change needs another
        // call.
        TextWidths widths(view->font());
        const std::vector<double> widest = widestTexts(model, root, rows, columns, widths);
        for (int column = 0; column < columns; ++column)
            view->header()->resizeSection(column, int(std::ceil(widest[size_t(column)])) + cellPadding(view, column));
    }
    // The repaint is requested even when there were no rows and no section was resized.
    view->viewport()->update();
}
