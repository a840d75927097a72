#pragma once

class QTreeView;
class QWidget;

// Gives the window and its labels, buttons, frames, check boxes, combo boxes,
// list boxes, list views and status bars the platform's general font; every
// other control (text boxes above all) keeps the font it has.
void ApplySystemFonts(QWidget &window);

// Whole-row selection and headers that can be dragged into another order.
void SetListViewStyle(QTreeView &list);
