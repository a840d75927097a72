// AutoSizeColumns for the result list, over its stored rows.
#include "app/findlist/FindListView.h"

#include "app/findlist/AutoSizeColumns.h"
#include "app/findlist/ColumnWidthFollower.h"
#include "app/findlist/FindListModel.h"

void AutoSizeColumns(FindListView *view)
{
    const FindListModel *list = view->listModel();
    std::unique_ptr<ColumnWidthFollower> follower = view->takeFollower();
    if (!list || list->itemCount() == 0) {
        view->viewport()->update();
        return;
    }
    // Without what the view followed as rows arrived, one pass over them now.
    if (!follower) {
        follower = std::make_unique<ColumnWidthFollower>(view->font());
        follower->follow(list->storedRows(), ResultRows::RowId(list->itemCount()));
    }
    SetColumnsToTextWidths(view, follower->widest(list->storedRows()));
}
