#include "cDateTimePicker.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QWidget>

namespace {

QString displayFormatOfStyle(int style)
{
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

} // namespace

cDateTimePicker::~cDateTimePicker()
{
    delete m_control.data();
}

void cDateTimePicker::setPictureBox(QWidget *host)
{
    m_host = host;
    if (!host)
        return;
    // One line of the field, as tall as the text plus its frame.
    const int lineHeight = QFontMetrics(host->font()).height() + 8;
    host->resize(host->width(), qMax(lineHeight, host->height()));
}

void cDateTimePicker::Create()
{
    delete m_control.data();
    if (!m_host)
        return;
    auto *control = new QDateTimeEdit(QDateTime::currentDateTime(), m_host);
    control->setDisplayFormat(displayFormatOfStyle(m_style));
    control->setCalendarPopup(hasDropDownCalendar(m_style));
    control->setGeometry(0, 0, m_host->width(), m_host->height());
    control->setAccessibleName(m_host->accessibleName());
    control->setToolTip(m_host->toolTip());
    control->show();
    m_host->setFocusProxy(control);
    m_control = control;
}

void cDateTimePicker::GotFocus()
{
    if (m_control)
        m_control->setFocus();
}

QDateTime cDateTimePicker::Value() const
{
    if (!m_control)
        return {};
    QDateTime value = m_control->dateTime();
    value.setTime(QTime(value.time().hour(), value.time().minute(), value.time().second()));
    return value;
}

void cDateTimePicker::setValue(const QDateTime &value)
{
    if (m_control)
        m_control->setDateTime(value);
}
