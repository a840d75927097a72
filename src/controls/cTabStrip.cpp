/*
 * Runs a row of tabs along one edge of a host widget and reports the rest of the host as the page.
 * The settings are gathered into a style word when setPictureBox makes the bar; from then on
 * m_windowStyle is what Placement, MultiRow and MultiSelect read and change, and applyStyle
 * carries it over to the bar. Style, tab width, hot tracking and separators have to be set before
 * the host, as their setters touch only the fields. An event filter on the host lays the bar out
 * again at each resize. Tab changes made through the methods here are kept quiet, while others
 * emit BeforeClick and then Click.
 */
#include "controls/cTabStrip.h"

#include <QEvent>
#include <QFrame>
#include <QScopedValueRollback>
#include <QTabBar>

#include "controls/ScreenTwips.h"
#include "controls/WindowStyles.h"

namespace {

// TCS_BOTTOM and TCS_RIGHT are the same bit, 0x2, and TCS_VERTICAL tells which is meant: placement
// 1 gives 0x2, placement 3 gives 0x82. Values other than 1 to 3 count as top.
quint32 placementBits(qint16 placement)
{
    switch (placement) {
    case 1:
        return cTabStrip::TCS_BOTTOM;
    case 2:
        return cTabStrip::TCS_VERTICAL;
    case 3:
        return cTabStrip::TCS_VERTICAL | cTabStrip::TCS_RIGHT;
    default:
        return 0;
    }
}

QTabBar::Shape shapeOfStyle(quint32 style)
{
    // The vertical bit has to be tested first, because 0x2 alone cannot tell right from bottom.
    if (style & cTabStrip::TCS_VERTICAL)
        return style & cTabStrip::TCS_RIGHT ? QTabBar::RoundedEast : QTabBar::RoundedWest;
    return style & cTabStrip::TCS_BOTTOM ? QTabBar::RoundedSouth : QTabBar::RoundedNorth;
}

// Tabs of equal width take the widest tab's size along the bar.
class TabStripBar : public QTabBar {
public:
    TabStripBar(QWidget *parent, bool equalWidths) : QTabBar(parent), m_equalWidths(equalWidths) {}

protected:
    // With text widths of 40, 70 and 55 pixels each tab of a horizontal bar gets 70. The loop asks
    // the base class for the other sizes; calling this override there would recurse without end.
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        if (!m_equalWidths)
            return size;
        // On a vertical bar the length along the bar is the height, so heights are evened out
        // there and widths are left alone.
        const bool vertical = shape() == RoundedWest || shape() == RoundedEast;
        for (int i = 0; i < count(); ++i) {
            const QSize other = QTabBar::tabSizeHint(i);
            if (vertical)
                size.setHeight(qMax(size.height(), other.height()));
            else
                size.setWidth(qMax(size.width(), other.width()));
        }
        return size;
    }

private:
    bool m_equalWidths;
};

float twipsX(int pixels)
{
    return float(pixels) * float(ScreenTwips::perPixelX());
}

float twipsY(int pixels)
{
    return float(pixels) * float(ScreenTwips::perPixelY());
}

int pixelsX(float twips)
{
    // The fraction of a twip is cut first and the division then drops the rest: at 15 twips per
    // pixel, 1000.7 becomes 1000 and then 66 pixels.
    return int(twips) / ScreenTwips::perPixelX();
}

int pixelsY(float twips)
{
    return int(twips) / ScreenTwips::perPixelY();
}

} // namespace

cTabStrip::cTabStrip(QObject *parent) : QObject(parent) {}

cTabStrip::~cTabStrip()
{
    destroyControl();
}

void cTabStrip::setPictureBox(QWidget *host)
{
    // This has to run while m_host still names the old host, or the event filter would stay
    // installed there.
    destroyControl();
    m_host = host;
    if (!host)
        return;
    if (auto *frame = qobject_cast<QFrame *>(host))
        frame->setFrameShape(QFrame::NoFrame);
    createControl();
}

quint32 cTabStrip::styleFromSettings() const
{
    quint32 style = WindowStyles::WS_CHILD | WindowStyles::WS_VISIBLE | WindowStyles::WS_CLIPSIBLINGS;
    if (m_tabStyle == 1)
        style |= TCS_BUTTONS;
    else if (m_tabStyle == 2)
        style |= TCS_BUTTONS | TCS_FLATBUTTONS;
    // Only 2 asks for equal widths; other values leave the tabs at their own size.
    if (m_tabWidthStyle == 2)
        style |= TCS_FIXEDWIDTH;
    style |= placementBits(m_placement);
    if (m_hotTracking)
        style |= TCS_HOTTRACK | TCS_FOCUSONBUTTONDOWN;
    if (m_multiRow)
        style |= TCS_MULTILINE;
    if (m_multiSelect)
        style |= TCS_MULTISELECT;
    return style;
}

void cTabStrip::createControl()
{
    m_windowStyle = styleFromSettings();
    m_extendedStyle = m_separators ? TCS_EX_FLATSEPARATORS : 0;
    // The bar learns about equal widths only here, so the style word must be complete before this
    // line.
    auto *bar = new TabStripBar(m_host, (m_windowStyle & TCS_FIXEDWIDTH) != 0);
    bar->setObjectName(QStringLiteral("TabStrip"));
    bar->setFont(m_host->font());
    bar->setAccessibleName(m_host->accessibleName());
    // Tabs as wide as their text unless all are made equal.
    bar->setExpanding(false);
    bar->setMovable(false);
    bar->setTabsClosable(false);
    m_bar = bar;
    m_lastIndex = -1;
    applyStyle();
    // Connected once the bar is set up, so its making announces nothing.
    connect(bar, &QTabBar::currentChanged, this, &cTabStrip::tabBarCurrentChanged);
    m_host->setFocusProxy(bar);
    m_host->installEventFilter(this);
    bar->show();
}

void cTabStrip::destroyControl()
{
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_bar) {
        // Cut first, so nothing the bar emits while it is being deleted gets here. The delete sets
        // m_bar to null, and the getters go back to the stored settings.
        m_bar->disconnect(this);
        delete m_bar.data();
    }
}

// Only the bits a tab bar can show change its look; the rest read back.
void cTabStrip::applyStyle()
{
    if (!m_bar)
        return;
    m_bar->setShape(shapeOfStyle(m_windowStyle));
    m_bar->setDrawBase(!(m_windowStyle & TCS_BUTTONS));
    m_bar->setDocumentMode((m_windowStyle & TCS_FLATBUTTONS) != 0);
    m_bar->setUsesScrollButtons(!(m_windowStyle & TCS_MULTILINE));
    m_bar->setAttribute(Qt::WA_Hover, (m_windowStyle & TCS_HOTTRACK) != 0);
    m_bar->setFocusPolicy(m_windowStyle & TCS_FOCUSONBUTTONDOWN ? Qt::StrongFocus : Qt::TabFocus);
    // Shape and look change the bar's size hint, so its place is worked out afresh.
    layoutBar();
}

// The tabs run along the placement's edge of the host; the rest is the page.
QRect cTabStrip::barRect() const
{
    if (!m_bar || !m_host)
        return {};
    // Only the thickness comes from the hint; the length is the host's. With a 300 by 200 host and
    // a hint 24 high, bottom tabs lie at y 176, 300 wide and 24 high.
    const QSize hint = m_bar->sizeHint();
    const QSize area = m_host->size();
    switch (m_bar->shape()) {
    case QTabBar::RoundedSouth:
        return QRect(0, area.height() - hint.height(), area.width(), hint.height());
    case QTabBar::RoundedWest:
        return QRect(0, 0, hint.width(), area.height());
    case QTabBar::RoundedEast:
        return QRect(area.width() - hint.width(), 0, hint.width(), area.height());
    default:
        return QRect(0, 0, area.width(), hint.height());
    }
}

void cTabStrip::layoutBar()
{
    if (m_bar)
        m_bar->setGeometry(barRect());
}

// Worked out from the host's size, which a hidden host learns before its
// bar is laid out again.
QRect cTabStrip::pageRect() const
{
    const QRect all(QPoint(0, 0), m_host ? m_host->size() : QSize());
    if (!m_bar)
        return all;
    // Takes the bar's thickness off its own side: in a 300 by 200 host with top tabs 24 high, the
    // page starts at y 24 and is 176 high.
    const QRect bar = barRect();
    switch (m_bar->shape()) {
    case QTabBar::RoundedSouth:
        return all.adjusted(0, 0, 0, -bar.height());
    case QTabBar::RoundedWest:
        return all.adjusted(bar.width(), 0, 0, 0);
    case QTabBar::RoundedEast:
        return all.adjusted(0, 0, -bar.width(), 0);
    default:
        return all.adjusted(0, bar.height(), 0, 0);
    }
}

// Once there is a bar the answer comes from the style bits, so an unknown placement such as 7,
// read back as 7 before, reads as 0.
qint16 cTabStrip::Placement() const
{
    if (!m_bar)
        return m_placement;
    if (m_windowStyle & TCS_VERTICAL)
        return m_windowStyle & TCS_RIGHT ? 3 : 2;
    return m_windowStyle & TCS_BOTTOM ? 1 : 0;
}

void cTabStrip::setPlacement(qint16 value)
{
    m_placement = value;
    if (!m_bar)
        return;
    // The old bits are cleared before the new ones go in; going from 3 (0x82) to 1 would otherwise
    // keep the vertical bit and stay on the right.
    m_windowStyle = (m_windowStyle & ~(TCS_VERTICAL | TCS_BOTTOM | TCS_RIGHT)) | placementBits(value);
    applyStyle();
}

bool cTabStrip::MultiRow() const
{
    return m_bar ? (m_windowStyle & TCS_MULTILINE) != 0 : m_multiRow;
}

void cTabStrip::setMultiRow(bool value)
{
    m_multiRow = value;
    if (!m_bar)
        return;
    m_windowStyle = value ? m_windowStyle | TCS_MULTILINE : m_windowStyle & ~TCS_MULTILINE;
    applyStyle();
}

bool cTabStrip::MultiSelect() const
{
    return m_bar ? (m_windowStyle & TCS_MULTISELECT) != 0 : m_multiSelect;
}

void cTabStrip::setMultiSelect(bool value)
{
    m_multiSelect = value;
    // No applyStyle here, since it does not look at this bit.
    if (m_bar)
        m_windowStyle = value ? m_windowStyle | TCS_MULTISELECT : m_windowStyle & ~TCS_MULTISELECT;
}

quint32 cTabStrip::WindowStyle() const
{
    return m_bar ? m_windowStyle : styleFromSettings();
}

quint32 cTabStrip::ExtendedStyle() const
{
    if (m_bar)
        return m_extendedStyle;
    return m_separators ? TCS_EX_FLATSEPARATORS : 0;
}

qint32 cTabStrip::TabsAdd(qint32 index, const QString &caption)
{
    if (!m_bar || index < 0)
        return -1;
    // Qt makes the first tab of an empty bar current and signals it; the flag keeps that from
    // being announced as a click. The old value comes back when the method returns.
    const QScopedValueRollback quiet(m_changingQuietly, true);
    // An index past the end appends: 9 on a bar of two tabs gives 2.
    const int added = m_bar->insertTab(qMin(index, m_bar->count()), caption);
    m_lastIndex = m_bar->currentIndex();
    layoutBar();
    return added;
}

void cTabStrip::TabsRemove(qint32 index)
{
    if (!m_bar)
        return;
    const QScopedValueRollback quiet(m_changingQuietly, true);
    m_bar->removeTab(index);
    // Removing the current tab makes Qt select another, so the index is read again.
    m_lastIndex = m_bar->currentIndex();
    layoutBar();
}

void cTabStrip::TabsClear()
{
    if (!m_bar)
        return;
    const QScopedValueRollback quiet(m_changingQuietly, true);
    while (m_bar->count() > 0)
        m_bar->removeTab(m_bar->count() - 1);
    m_lastIndex = -1;
    layoutBar();
}

qint32 cTabStrip::TabsCount() const
{
    return m_bar ? m_bar->count() : 0;
}

qint32 cTabStrip::SelectedItem() const
{
    if (!m_bar)
        return 0;
    // While the change is announced, the tab being left is still the selected one.
    return (m_inBeforeClick ? m_lastIndex : m_bar->currentIndex()) + 1;
}

void cTabStrip::setSelectedItem(qint32 value)
{
    if (!m_bar)
        return;
    const QScopedValueRollback quiet(m_changingQuietly, true);
    // Turns the one-based number into the bar's index, 3 into 2. Qt ignores an index it has no tab
    // for, so 0 does not clear the selection.
    m_bar->setCurrentIndex(value - 1);
    m_lastIndex = m_bar->currentIndex();
}

// The bar has already moved when this runs. On a change from the first tab to the third,
// SelectedItem gives 1 during BeforeClick, from m_lastIndex, and 3 during Click.
void cTabStrip::tabBarCurrentChanged(int index)
{
    if (m_changingQuietly || m_busy) {
        m_lastIndex = index;
        return;
    }
    // Held over both signals, so a handler that changes the tab itself does not set off another
    // round of events.
    const QScopedValueRollback busy(m_busy, true);
    {
        const QScopedValueRollback announcing(m_inBeforeClick, true);
        qint32 cancel = 0;
        emit BeforeClick(cancel);
    }
    m_lastIndex = index;
    emit Click();
}

float cTabStrip::ClientLeft() const
{
    // pageRect counts from the host's corner; adding the host's own position gives coordinates in
    // its container.
    return Left() + twipsX(pageRect().left());
}

float cTabStrip::ClientTop() const
{
    return Top() + twipsY(pageRect().top());
}

float cTabStrip::ClientWidth() const
{
    return twipsX(pageRect().width());
}

float cTabStrip::ClientHeight() const
{
    return twipsY(pageRect().height());
}

bool cTabStrip::Visible() const
{
    // Asks about the host's own state, so a host shown inside a hidden parent still counts as
    // visible. Enabled differs: a disabled parent makes it false.
    return m_host && !m_host->isHidden();
}

void cTabStrip::setVisible(bool value)
{
    if (m_host)
        m_host->setVisible(value);
}

bool cTabStrip::Enabled() const
{
    return m_host && m_host->isEnabled();
}

void cTabStrip::setEnabled(bool value)
{
    if (m_host)
        m_host->setEnabled(value);
}

QWidget *cTabStrip::Container() const
{
    return m_host ? m_host->parentWidget() : nullptr;
}

QFont cTabStrip::Font() const
{
    return m_host ? m_host->font() : QFont();
}

void cTabStrip::Move(float left, float top, float width, float height)
{
    if (!m_host)
        return;
    QRect place = m_host->geometry();
    place.moveLeft(pixelsX(left));
    // The tests are nested, so the first value of 0 or less ends the list: Move(1500, 0, 3000)
    // changes the left edge and ignores the width. Left itself is applied whatever its value.
    if (top > 0) {
        place.moveTop(pixelsY(top));
        if (width > 0) {
            place.setWidth(pixelsX(width));
            if (height > 0)
                place.setHeight(pixelsY(height));
        }
    }
    m_host->setGeometry(place);
}

void cTabStrip::SetFocus()
{
    if (m_host)
        m_host->setFocus();
}

bool cTabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        layoutBar();
    // The event is passed on, so the host still handles its own resize.
    return QObject::eventFilter(watched, event);
}
