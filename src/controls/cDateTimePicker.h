#pragma once

#include <array>

#include <QDateTime>
#include <QDateTimeEdit>
#include <QPointer>

#include "controls/HostGeometry.h"

class QWidget;

// A date field inside a host picture box: a QDateTimeEdit filling the host,
// starting at the moment it is made. Positions are in twips, colours are
// 0x00BBGGRR words as a month calendar takes them.
class cDateTimePicker {
public:
    using COLORREF = quint32;
    // The calendar colour indexes.
    static constexpr int MCSC_TEXT = 1;
    static constexpr int MCSC_TITLEBK = 2;
    static constexpr int MCSC_TITLETEXT = 3;
    static constexpr int MCSC_MONTHBK = 4;
    static constexpr int MCSC_TRAILINGTEXT = 5;

    cDateTimePicker() = default;
    cDateTimePicker(const cDateTimePicker &) = delete;
    cDateTimePicker &operator=(const cDateTimePicker &) = delete;
    ~cDateTimePicker();

    // 0 long date, 1 short date, both with a drop-down calendar; 2 long and
    // 3 short date with up-down arrows; 4 time of day. Any other makes none.
    int Style() const { return m_style; }
    void setStyle(int style) { m_style = style; }

    QWidget *PictureBox() const { return m_host; }
    // Also makes the host one line of its font plus 8 pixels high.
    void setPictureBox(QWidget *host);
    // The control; null until Create has made one.
    QDateTimeEdit *hwnd() const { return m_control; }

    // Replaces any control made before.
    void Create();
    void GotFocus();

    // To the second; invalid when there is no control (or no limit set).
    QDateTime Value() const;
    void setValue(const QDateTime &value);
    QDateTime Min() const { return limit(MinLimit); }
    void setMin(const QDateTime &value) { setLimit(MinLimit, value); }
    QDateTime Max() const { return limit(MaxLimit); }
    void setMax(const QDateTime &value) { setLimit(MaxLimit, value); }

    COLORREF CalendarBackColor() const { return calendarColor(MCSC_MONTHBK); }
    void setCalendarBackColor(COLORREF color) { setCalendarColor(MCSC_MONTHBK, color); }
    COLORREF CalendarForeColor() const { return calendarColor(MCSC_TEXT); }
    void setCalendarForeColor(COLORREF color) { setCalendarColor(MCSC_TEXT, color); }
    COLORREF CalendarTitleBackColor() const { return calendarColor(MCSC_TITLEBK); }
    void setCalendarTitleBackColor(COLORREF color) { setCalendarColor(MCSC_TITLEBK, color); }
    COLORREF CalendarTitleForeColor() const { return calendarColor(MCSC_TITLETEXT); }
    void setCalendarTitleForeColor(COLORREF color) { setCalendarColor(MCSC_TITLETEXT, color); }
    COLORREF CalendarTrailingColor() const { return calendarColor(MCSC_TRAILINGTEXT); }
    void setCalendarTrailingColor(COLORREF color) { setCalendarColor(MCSC_TRAILINGTEXT, color); }

    qint32 Left() const { return HostGeometry::twips(m_host, HostGeometry::Left); }
    void setLeft(qint32 twips) { setHostTwips(HostGeometry::Left, twips); }
    qint32 Top() const { return HostGeometry::twips(m_host, HostGeometry::Top); }
    void setTop(qint32 twips) { setHostTwips(HostGeometry::Top, twips); }
    qint32 Width() const { return HostGeometry::twips(m_host, HostGeometry::Width); }
    void setWidth(qint32 twips) { setHostTwips(HostGeometry::Width, twips); }
    qint32 Height() const { return HostGeometry::twips(m_host, HostGeometry::Height); }
    void setHeight(qint32 twips) { setHostTwips(HostGeometry::Height, twips); }

private:
    enum Limit { MinLimit, MaxLimit };
    QDateTime limit(Limit which) const;
    void setLimit(Limit which, const QDateTime &value);
    void setHostTwips(HostGeometry::Side side, qint32 twips);
    COLORREF calendarColor(int index) const;
    void setCalendarColor(int index, COLORREF color);
    void applyCalendarColors();
    void fitControlToHost();

    QPointer<QWidget> m_host;
    QPointer<QDateTimeEdit> m_control;
    int m_style = 0;
    // A new control has no limits; the edit's own defaults stand for none.
    std::array<bool, 2> m_limitSet{};
    std::array<COLORREF, 6> m_colors{};
};
