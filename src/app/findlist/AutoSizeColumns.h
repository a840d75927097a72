#pragma once

#include <vector>

class QTreeView;

// Fits every column of the list to the widest of its items' texts; the header
// text is not counted, so a column may end narrower than its caption. A list
// without rows keeps its widths. (The result list has a faster overload of
// its own, beside FindListView.)
void AutoSizeColumns(QTreeView *view);

// Sets each column to its widest text's width plus what the item delegate
// adds around a cell's text.
void SetColumnsToTextWidths(QTreeView *view, const std::vector<double> &widest);
