#pragma once

#include <QDateTime>
#include <QPointer>

class QDateTimeEdit;
class QWidget;

// A date field living inside a host picture box: a QDateTimeEdit with a
// drop-down calendar, filling the host and starting at the current date.
class cDateTimePicker {
public:
    cDateTimePicker() = default;
    cDateTimePicker(const cDateTimePicker &) = delete;
    cDateTimePicker &operator=(const cDateTimePicker &) = delete;
    ~cDateTimePicker();

    int Style() const { return m_style; }
    void setStyle(int style) { m_style = style; }

    QWidget *PictureBox() const { return m_host; }
    void setPictureBox(QWidget *host);

    void Create();
    void GotFocus();

    QDateTime Value() const;
    void setValue(const QDateTime &value);

private:
    QPointer<QWidget> m_host;
    QPointer<QDateTimeEdit> m_control;
    int m_style = 0;
};
