#pragma once

#include <vector>

class QTreeView;

// Fits every column of the list to the widest of its items' texts, and never
// narrower than its caption: a column fitted to its items alone cut "サイズ"
// to "イズ" over sizes of a digit or two. A list without rows keeps its
// widths. (The result list has a faster overload of its own, beside
// FindListView.)
void AutoSizeColumns(QTreeView *view);

// Sets each column to its widest text's width plus what the item delegate
// adds around a cell's text, or to its caption's width where that is more.
void SetColumnsToTextWidths(QTreeView *view, const std::vector<double> &widest);
