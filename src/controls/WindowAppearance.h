#pragma once

#include <QFont>

class QTreeView;
class QWidget;

// Gives the window and its labels, buttons, frames, check boxes, combo boxes,
// list boxes, list views and status bars the platform's general font; every
// other control (text boxes above all) keeps the font it has.
void ApplySystemFonts(QWidget &window);

// Whole-row selection and headers that can be dragged into another order.
void SetListViewStyle(QTreeView &list);

// The platform's font as the system describes it: family, size in points,
// bold, italic, underline and strike-out over start.
QFont DescribedSystemFont(const QFont &start, const QFont &system);

enum class SystemColor { InactiveCaptionText, ActiveBorder };
// Paints the control's background in a system colour.
void SetSystemBackground(QWidget &control, SystemColor color);
