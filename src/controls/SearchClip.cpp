/*
 * Draws a magnifier moving over a sheet, with the frame number as the only thing that changes
 * between pictures. The clip must be opened before play has any effect. From then on the timer
 * calls advance, which steps the frame and requests a repaint, and paintEvent derives the lens
 * position from it.
 */
#include "controls/SearchClip.h"

#include <QPainter>
#include <QtMath>

SearchClip::SearchClip(QWidget *parent) : QWidget(parent)
{
    m_timer.setInterval(FrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SearchClip::advance);
}

void SearchClip::open()
{
    m_timer.stop();
    m_open = true;
    m_frame = 0;
    update();
}

void SearchClip::close()
{
    m_timer.stop();
    m_open = false;
    m_frame = 0;
    update();
}

void SearchClip::setCentered(bool centered)
{
    m_centered = centered;
    update();
}

void SearchClip::play(int repeat, int first, int last)
{
    if (!m_open)
        return;
    // Out-of-range frames are clamped: a first frame of 20 becomes 15, and a last frame before the
    // first becomes the first.
    m_first = qBound(0, first, FrameCount - 1);
    m_last = last < 0 ? FrameCount - 1 : qBound(m_first, last, FrameCount - 1);
    m_repeatsLeft = repeat;
    m_frame = m_first;
    if (repeat != 0)
        m_timer.start();
    update();
}

void SearchClip::stop()
{
    m_timer.stop();
}

void SearchClip::advance()
{
    // With a repeat of 2, the first pass ends with 1 left and starts over; the second reaches 0
    // and halts on the last frame. A negative count is never decremented, so it loops on.
    if (m_frame < m_last) {
        ++m_frame;
    } else if (m_repeatsLeft < 0 || --m_repeatsLeft > 0) {
        m_frame = m_first;
    } else {
        m_timer.stop();
    }
    update();
}

void SearchClip::paintEvent(QPaintEvent *)
{
    if (!m_open)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect clip(QPoint(0, 0), ClipSize);
    if (m_centered)
        clip.moveCenter(rect().center());
    const QRectF area = QRectF(clip).adjusted(4, 4, -4, -4);
    const QRectF sheet(area.center().x() - area.height() * 0.3, area.top(), area.height() * 0.6, area.height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(sheet);
    for (int line = 1; line < 6; ++line) {
        const qreal y = sheet.top() + sheet.height() * line / 6.0;
        painter.drawLine(QPointF(sheet.left() + 4, y), QPointF(sheet.right() - 4, y));
    }
    // Each of the 16 frames turns the lens by 22.5 degrees, so the step from frame 15 to 0 is as
    // large as the others.
    const qreal angle = 2 * M_PI * m_frame / FrameCount;
    const qreal radius = area.height() * 0.18;
    const QPointF lens = sheet.center() + QPointF(qCos(angle), qSin(angle)) * sheet.width() * 0.35;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
    painter.drawEllipse(lens, radius, radius);
    painter.drawLine(lens + QPointF(radius * 0.7, radius * 0.7), lens + QPointF(radius * 1.6, radius * 1.6));
}
