/*
 * Builds a date edit inside a host widget and passes value, limits and calendar colours on to it.
 * The order matters: setPictureBox and setStyle only store what Create reads, while value, limits
 * and colours need the control and are ignored before it exists. Create starts afresh, with the
 * current time, no limits and palette colours, so earlier settings must be made again. Control and
 * host are held by guarded pointers, which become null when Qt deletes the widgets.
 */
#include "controls/cDateTimePicker.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

// A date field typed into as a date-time picker is: the field a click or an
// arrow lands in is taken whole, so the digits typed replace it (Qt's own
// edit put them beside the old ones, which made no date and did nothing);
// Left and Right step from field to field.
class PickerEdit : public QDateTimeEdit {
public:
    // Mouse events reach the inner line edit rather than this widget, hence the filter on it.
    explicit PickerEdit(QWidget *parent) : QDateTimeEdit(parent) { lineEdit()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // By the release the press has already placed the cursor, so the current section is the
        // one clicked. The event still goes on to the edit.
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease)
            selectCurrentField();
        return QDateTimeEdit::eventFilter(watched, event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QDateTimeEdit::focusInEvent(event);
        selectCurrentField();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool left = event->key() == Qt::Key_Left;
        if ((left || event->key() == Qt::Key_Right) && event->modifiers() == Qt::NoModifier) {
            // With yyyy/MM/dd there are three sections: Right from index 0 selects 1, while at
            // index 2 the next would be 3, so the field stays and is selected again. The key is
            // consumed either way.
            const int next = currentSectionIndex() + (left ? -1 : 1);
            if (next >= 0 && next < sectionCount())
                setCurrentSectionIndex(next);
            selectCurrentField();
            return;
        }
        QDateTimeEdit::keyPressEvent(event);
    }

private:
    void selectCurrentField() { setSelectedSection(currentSection()); }
};

QString displayFormatOfStyle(int style)
{
    // Styles 0 and 2 take the default: 5 March 2024 shows as 2024年3月5日 there and as 2024/03/05 for
    // 1 and 3.
    switch (style) {
    case 1:
    case 3:
        return QStringLiteral("yyyy/MM/dd");
    case 4:
        return QStringLiteral("H:mm:ss");
    default:
        return QStringLiteral("yyyy'年'M'月'd'日'");
    }
}

bool hasDropDownCalendar(int style)
{
    return style == 0 || style == 1;
}

// Rebuilds the value without its milliseconds, so values set and values read compare equal to the
// second. An invalid input gives an invalid result.
QDateTime toTheSecond(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QTime time = value.time();
    return QDateTime(value.date(), QTime(time.hour(), time.minute(), time.second()));
}

// Red goes in the lowest byte: red 0x12, green 0x34, blue 0x56 give 0x00563412. colorOf reverses
// this and ignores the top byte.
cDateTimePicker::COLORREF colorRef(const QColor &color)
{
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

QColor colorOf(cDateTimePicker::COLORREF color)
{
    return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
}

} // namespace

cDateTimePicker::~cDateTimePicker()
{
    // The control is the host's child; if the host went first, the pointer is already null and
    // this does nothing.
    delete m_control.data();
}

void cDateTimePicker::setPictureBox(QWidget *host)
{
    // A control made earlier stays in its old host until the next Create.
    m_host = host;
    if (!host)
        return;
    if (auto *frame = qobject_cast<QFrame *>(host))
        frame->setFrameShape(QFrame::NoFrame);
    host->resize(host->width(), QFontMetrics(host->font()).height() + 8);
}

void cDateTimePicker::Create()
{
    // The old control goes before the checks, so a missing host or an unknown style leaves none at
    // all.
    delete m_control.data();
    m_limitSet = {};
    if (!m_host || m_style < 0 || m_style > 4)
        return;
    auto *control = new PickerEdit(m_host);
    control->setDisplayFormat(displayFormatOfStyle(m_style));
    control->setCalendarPopup(hasDropDownCalendar(m_style));
    // After the format: a format without a time would drop it.
    control->setDateTime(toTheSecond(QDateTime::currentDateTime()));
    control->setAccessibleName(m_host->accessibleName());
    control->setToolTip(m_host->toolTip());
    // Must be set before fitControlToHost, which works on m_control.
    m_control = control;
    fitControlToHost();
    const QPalette palette = control->palette();
    // Seeds the colours so that the getters have an answer before a setter is called. Slot 0 stays
    // unused, as the indexes start at 1.
    m_colors[MCSC_TEXT] = colorRef(palette.color(QPalette::Text));
    m_colors[MCSC_TITLEBK] = colorRef(palette.color(QPalette::Highlight));
    m_colors[MCSC_TITLETEXT] = colorRef(palette.color(QPalette::HighlightedText));
    m_colors[MCSC_MONTHBK] = colorRef(palette.color(QPalette::Base));
    m_colors[MCSC_TRAILINGTEXT] = colorRef(palette.color(QPalette::Disabled, QPalette::Text));
    // A child added to a host already on screen stays hidden until shown.
    control->show();
    m_host->setFocusProxy(control);
}

void cDateTimePicker::fitControlToHost()
{
    if (m_control && m_host)
        m_control->setGeometry(0, 0, m_host->width(), m_host->height());
}

void cDateTimePicker::GotFocus()
{
    if (m_control)
        m_control->setFocus();
}

QDateTime cDateTimePicker::Value() const
{
    return m_control ? toTheSecond(m_control->dateTime()) : QDateTime();
}

void cDateTimePicker::setValue(const QDateTime &value)
{
    if (m_control && value.isValid())
        m_control->setDateTime(toTheSecond(value));
}

QDateTime cDateTimePicker::limit(Limit which) const
{
    if (!m_control || !m_limitSet[which])
        return {};
    return toTheSecond(which == MinLimit ? m_control->minimumDateTime() : m_control->maximumDateTime());
}

// Setting one limit keeps the other one that is set.
void cDateTimePicker::setLimit(Limit which, const QDateTime &value)
{
    // An invalid date leaves the limit as it was; a limit once set is cleared only by Create.
    if (!m_control || !value.isValid())
        return;
    if (which == MinLimit)
        m_control->setMinimumDateTime(toTheSecond(value));
    else
        m_control->setMaximumDateTime(toTheSecond(value));
    m_limitSet[which] = true;
}

cDateTimePicker::COLORREF cDateTimePicker::calendarColor(int index) const
{
    return m_control ? m_colors[size_t(index)] : 0;
}

void cDateTimePicker::setCalendarColor(int index, COLORREF color)
{
    if (!m_control)
        return;
    // Drops the top byte, so the getter returns a plain 0x00BBGGRR word.
    m_colors[size_t(index)] = color & 0xFFFFFF;
    applyCalendarColors();
}

// The styles without a drop-down keep the colours for none to show.
void cDateTimePicker::applyCalendarColors()
{
    QCalendarWidget *calendar = m_control->calendarPopup() ? m_control->calendarWidget() : nullptr;
    if (!calendar)
        return;
    // Starts from the calendar's own palette, so the roles not set here keep their colours.
    QPalette palette = calendar->palette();
    palette.setColor(QPalette::Text, colorOf(m_colors[MCSC_TEXT]));
    palette.setColor(QPalette::Highlight, colorOf(m_colors[MCSC_TITLEBK]));
    palette.setColor(QPalette::HighlightedText, colorOf(m_colors[MCSC_TITLETEXT]));
    palette.setColor(QPalette::Base, colorOf(m_colors[MCSC_MONTHBK]));
    palette.setColor(QPalette::Disabled, QPalette::Text, colorOf(m_colors[MCSC_TRAILINGTEXT]));
    calendar->setPalette(palette);
}

// A new size refits the control; a move leaves it as it is.
void cDateTimePicker::setHostTwips(HostGeometry::Side side, qint32 twips)
{
    HostGeometry::setTwips(m_host, side, twips);
    if (side == HostGeometry::Width || side == HostGeometry::Height)
        fitControlToHost();
}
