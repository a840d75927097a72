#include "AutoSizeColumns.h"

#include "ColumnFit.h"
#include "FindListModel.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

// The exact widths: candidates first, then a pass over the rows only for the
// columns whose candidates did not settle the widest text.
template <typename TextAt>
std::vector<double> settleWidths(std::vector<ColumnFit> &fits, int rows, const TextAt &textAt)
{
    std::vector<int> unsettled;
    for (size_t column = 0; column < fits.size(); ++column) {
        if (fits[column].startExactPass())
            unsettled.push_back(int(column));
    }
    if (!unsettled.empty()) {
        for (int row = 0; row < rows; ++row) {
            for (int column : unsettled)
                fits[size_t(column)].considerExact(textAt(row, column));
        }
    }
    std::vector<double> widest;
    for (const ColumnFit &fit : fits)
        widest.push_back(fit.widest());
    return widest;
}

// Row by row, all columns at once.
template <typename TextAt>
std::vector<double> widestTexts(int rows, int columns, const TextAt &textAt, TextWidths &widths)
{
    constexpr bool textsStayPut = std::is_reference_v<decltype(textAt(0, 0))>;
    std::vector<ColumnFit> fits(size_t(columns), ColumnFit(widths, textsStayPut));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            fits[size_t(column)].considerEstimate(textAt(row, column));
    }
    return settleWidths(fits, rows, textAt);
}

// The estimates the search gathered while rows arrived; the columns of few
// distinct texts are estimated from those texts.
std::vector<double> widestFollowedTexts(const FindListModel &list, ColumnWidthFollower::Fits &followed,
                                        TextWidths &widths)
{
    std::vector<ColumnFit> fits;
    for (int column = 0; column < FindListModel::ColumnCount; ++column) {
        std::optional<ColumnFit> &fit = followed[size_t(column)];
        if (!fit) {
            fit.emplace(widths, true);
            for (const QString *text : list.codedTexts(column))
                fit->considerEstimate(*text);
        }
        fits.push_back(std::move(*fit));
    }
    const auto textAt = [&list](int index, int column) -> const QString & {
        return list.textInArrivalOrder(index, column);
    };
    return settleWidths(fits, list.itemCount(), textAt);
}

std::vector<double> widestTexts(QAbstractItemModel *model, const QModelIndex &root, int rows, int columns,
                                TextWidths &widths)
{
    if (auto *list = qobject_cast<FindListModel *>(model)) {
        if (std::optional<ColumnWidthFollower::Fits> followed = list->takeFollowedFits(widths))
            return widestFollowedTexts(*list, *followed, widths);
        const auto textAt = [list](int index, int column) -> const QString & {
            return list->textInArrivalOrder(index, column);
        };
        return widestTexts(rows, columns, textAt, widths);
    }
    const auto textAt = [model, &root](int row, int column) {
        return model->data(model->index(row, column, root), Qt::DisplayRole).toString();
    };
    return widestTexts(rows, columns, textAt, widths);
}

// What the item delegate adds around the text, as Qt's own size hint does.
int cellPadding(const QTreeView *view, int column)
{
    const int textMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int padding = 2 * textMargin;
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
    const QModelIndex root = view->rootIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    if (rows > 0) {
        TextWidths widths(view->font());
        const std::vector<double> widest = widestTexts(model, root, rows, columns, widths);
        for (int column = 0; column < columns; ++column)
            view->header()->resizeSection(column, int(std::ceil(widest[size_t(column)])) + cellPadding(view, column));
    }
    view->viewport()->update();
}
