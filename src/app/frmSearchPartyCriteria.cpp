// The search window's criteria panel, brought within reach by --criteria:
// a tab strip over its pages, the panel between the search fields and the
// list, and the window grown to hold it.
#include "app/frmSearchParty.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>

#include "controls/ControlPlacement.h"
#include "app/CriteriaPanel.h"
#include "app/findlist/FindListView.h"
#include "controls/cDateTimePicker.h"
#include "controls/cTabStrip.h"

namespace {

constexpr int PanelLeft = 360;
constexpr int PanelWidth = 6975;
// Room for the 詳細 page's two rows across its foot.
constexpr int PageHeight = 1875;
constexpr int GapBelowPanel = 60;

// The parts of a combo box or a date field take the focus for their control.
bool isPartOfCompoundControl(const QWidget &control, const QWidget &panel)
{
    for (const QWidget *owner = control.parentWidget(); owner && owner != &panel; owner = owner->parentWidget()) {
        if (qobject_cast<const QComboBox *>(owner) || qobject_cast<const QAbstractSpinBox *>(owner))
            return true;
    }
    return false;
}

} // namespace

void frmSearchParty::ShowCriteriaPanel()
{
    auto *host = PlaceControl<QWidget>(TabBase, "picTabStrip", 0, 0, PanelWidth, PageHeight);
    host->setAccessibleName(QStringLiteral("検索条件"));
    clsTabStrip = std::make_unique<cTabStrip>();
    connect(clsTabStrip.get(), &cTabStrip::Click, this, &frmSearchParty::clsTabStrip_Click);
    clsTabStrip->setPictureBox(host);
    for (int i = 0; i < CriteriaPanel::PageCount; ++i)
        clsTabStrip->TabsAdd(i, TabBase->pageCaption(i));
    const int hostHeight = clsTabStrip->hwnd()->sizeHint().height() + ScreenTwips::toPixelsY(PageHeight);
    host->resize(host->width(), hostHeight);
    placeCriteriaPages();
    clsTabStrip_Click();

    TabBase->setGeometry(ScreenTwips::toPixelsX(PanelLeft), FindList->y(), ScreenTwips::toPixelsX(PanelWidth),
                         host->height());
    TabBase->prepareToShow();
    TabBase->show();
    m_criteriaHeight = host->height() + ScreenTwips::toPixelsY(GapBelowPanel);
    resize(width(), height() + m_criteriaHeight);
    LayoutFindList();

    auto *nextPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(nextPage, &QShortcut::activated, this, [this] { switchCriteriaPage(1); });
    auto *previousPage = new QShortcut(this);
    previousPage->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(previousPage, &QShortcut::activated, this, [this] { switchCriteriaPage(-1); });
    setCriteriaTabOrder();
}

// The pages lie over one another in the tab strip's page area.
void frmSearchParty::placeCriteriaPages()
{
    const QRect area(int(clsTabStrip->ClientLeft()) / ScreenTwips::perPixelX(),
                     int(clsTabStrip->ClientTop()) / ScreenTwips::perPixelY(),
                     int(clsTabStrip->ClientWidth()) / ScreenTwips::perPixelX(),
                     int(clsTabStrip->ClientHeight()) / ScreenTwips::perPixelY());
    for (int i = 0; i < CriteriaPanel::PageCount; ++i) {
        TabBase->page(i)->setGeometry(area);
        TabBase->page(i)->raise();
    }
}

// After the viewer button: the tabs, the controls of the pages, then the list.
void frmSearchParty::setCriteriaTabOrder()
{
    QWidget *previous = clsTabStrip->hwnd();
    setTabOrder(cmdShowFrm, previous);
    for (QWidget *control : TabBase->findChildren<QWidget *>()) {
        if (control == previous || !(control->focusPolicy() & Qt::TabFocus)
            || isPartOfCompoundControl(*control, *TabBase))
            continue;
        setTabOrder(previous, control);
        previous = control;
    }
    setTabOrder(previous, FindList);
}

void frmSearchParty::clsTabStrip_Click()
{
    const qint32 count = clsTabStrip->TabsCount();
    for (int i = 0; i < count; ++i)
        TabBase->setPageShown(i, clsTabStrip->SelectedItem() == i + 1);
}

// Through the tab bar, as a click on a tab, so that the events follow.
void frmSearchParty::switchCriteriaPage(int step)
{
    QTabBar *bar = clsTabStrip->hwnd();
    const int count = bar->count();
    if (count > 0)
        bar->setCurrentIndex((bar->currentIndex() + step + count) % count);
}
