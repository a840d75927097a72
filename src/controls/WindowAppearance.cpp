#include "controls/WindowAppearance.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeView>

#include "controls/ScreenTwips.h"

namespace {

bool takesSystemFont(const QWidget &control)
{
    if (qobject_cast<const QRadioButton *>(&control))
        return false;
    return qobject_cast<const QLabel *>(&control) || qobject_cast<const QAbstractButton *>(&control)
        || qobject_cast<const QGroupBox *>(&control) || qobject_cast<const QComboBox *>(&control)
        || qobject_cast<const QListView *>(&control) || qobject_cast<const QTreeView *>(&control)
        || qobject_cast<const QStatusBar *>(&control);
}

// A combo box's editor, a list's header and scroll bars, a date field's
// editor follow the control they belong to.
bool isPartOfCompoundControl(const QWidget &control, const QWidget &window)
{
    for (const QWidget *owner = control.parentWidget(); owner && owner != &window; owner = owner->parentWidget()) {
        if (qobject_cast<const QComboBox *>(owner) || qobject_cast<const QAbstractScrollArea *>(owner)
            || qobject_cast<const QAbstractSpinBox *>(owner) || qobject_cast<const QStatusBar *>(owner))
            return true;
    }
    return false;
}

} // namespace

// Only the six properties a font description carries are taken over. A
// size in pixels becomes points at the screen's twips per pixel (20 a point).
QFont DescribedSystemFont(const QFont &start, const QFont &system)
{
    QFont font = start;
    font.setFamily(system.family());
    if (system.pointSizeF() > 0)
        font.setPointSizeF(system.pointSizeF());
    else if (system.pixelSize() > 0)
        font.setPointSizeF(system.pixelSize() * ScreenTwips::perPixelY() / 20.0);
    font.setBold(system.weight() >= QFont::Medium);
    font.setItalic(system.italic());
    font.setUnderline(system.underline());
    font.setStrikeOut(system.strikeOut());
    return font;
}

namespace {

// A font set on the window flows into every child that has none of its
// own, so the controls that keep theirs get it pinned first.
void pinFont(QWidget &control)
{
    QFont own = control.font();
    own.setResolveMask(QFont::AllPropertiesResolved);
    control.setFont(own);
}

} // namespace

void ApplySystemFonts(QWidget &window)
{
    const QFont font = DescribedSystemFont(window.font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QList<QWidget *> controls = window.findChildren<QWidget *>();
    QList<QWidget *> listed;
    for (QWidget *control : controls) {
        if (isPartOfCompoundControl(*control, window))
            continue;
        if (takesSystemFont(*control))
            listed.append(control);
        else
            pinFont(*control);
    }
    window.setFont(font);
    for (QWidget *control : listed)
        control->setFont(font);
}

void SetListViewStyle(QTreeView &list)
{
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setAllColumnsShowFocus(true);
    list.header()->setSectionsMovable(true);
    list.header()->setFirstSectionMovable(true);
}

// Windows' colours for these have no place in a Qt palette; the nearest
// roles of the same greys stand in.
void SetSystemBackground(QWidget &control, SystemColor color)
{
    const QPalette &system = control.palette();
    const QColor background = color == SystemColor::InactiveCaptionText
        ? system.color(QPalette::Disabled, QPalette::WindowText)
        : system.color(QPalette::Active, QPalette::Button);
    QPalette palette = control.palette();
    palette.setColor(QPalette::Window, background);
    control.setPalette(palette);
    control.setAutoFillBackground(true);
}
