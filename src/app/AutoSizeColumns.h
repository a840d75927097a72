#pragma once

class QTreeView;

// Fits every column of the list to the widest of its items' texts; the header
// text is not counted, so a column may end narrower than its caption. A list
// without rows keeps its widths.
void AutoSizeColumns(QTreeView *view);
