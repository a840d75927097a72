/*
 * Fits the columns of any tree view from the display texts of the rows directly under its root
 * index. The rows are read once for cheap estimates, and again only for columns that these leave
 * open. The widths found then get the delegate's padding, with the caption's width as the lower
 * bound.
 */
#include "app/findlist/AutoSizeColumns.h"

#include "app/findlist/ColumnFit.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

// Any item model, through its display texts.
std::vector<double> widestModelTexts(QAbstractItemModel *model, const QModelIndex &root, int rows, int columns,
                                     TextWidths &widths)
{
    // False because each text is a temporary that dies after the call, so ColumnFit must hold its
    // own copy of the previous one.
    std::vector<ColumnFit> fits(size_t(columns), ColumnFit(widths, false));
    std::vector<int> all;
    for (int column = 0; column < columns; ++column)
        all.push_back(column);
    const auto considerRow = [&](int row, const std::vector<int> &which, auto consider) {
        for (int column : which)
            (fits[size_t(column)].*consider)(model->data(model->index(row, column, root), Qt::DisplayRole).toString());
    };
    for (int row = 0; row < rows; ++row)
        considerRow(row, all, &ColumnFit::considerEstimate);
    return settleExactWidths(fits, rows, considerRow);
}

// What the item delegate adds around the text, as Qt's own size hint does.
int cellPadding(const QTreeView *view, int column)
{
    const int textMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int padding = 2 * textMargin;
    // A negative treePosition() means the tree sits in whichever column is shown first, so that
    // visual place is turned into a logical column.
    const int treeColumn = view->treePosition() >= 0 ? view->treePosition() : view->header()->logicalIndex(0);
    if (column == treeColumn && view->rootIsDecorated())
        padding += view->indentation();
    return padding;
}

} // namespace

void SetColumnsToTextWidths(QTreeView *view, const std::vector<double> &widest)
{
    QHeaderView *header = view->header();
    for (size_t column = 0; column < widest.size(); ++column) {
        // Rounding up keeps a fraction of a pixel from cutting the text: 83.2 with a padding of 6
        // gives 90.
        const int fitted = int(std::ceil(widest[column])) + cellPadding(view, int(column));
        header->resizeSection(int(column), std::max(fitted, header->sectionSizeHint(int(column))));
    }
    view->viewport()->update();
}

void AutoSizeColumns(QTreeView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QModelIndex root = view->rootIndex();
    const int rows = model->rowCount(root);
    if (rows == 0) {
        view->viewport()->update();
        return;
    }
    TextWidths widths(view->font());
    SetColumnsToTextWidths(view, widestModelTexts(model, root, rows, model->columnCount(root), widths));
}
