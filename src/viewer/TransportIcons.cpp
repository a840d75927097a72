/*
 * Paints the glyphs with QPainter as vector shapes, so no image files are needed. Each public
 * function passes a drawing function to icon, which renders it at 16, 24 and 32 pixels, or to
 * drawn for a single 32-pixel emblem. The drawing functions share one 16-unit coordinate grid and
 * set their own pen and brush before painting.
 */
#include "viewer/TransportIcons.h"

#include <functional>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace TransportIcons {
namespace {

const QColor Glyph(40, 40, 40);
const QColor PlayGreen(0, 128, 0);
const QColor LoopBlue(0, 0, 192);
const QColor StopRed(160, 0, 0);

// Glyphs are drawn on a 16-unit grid and scaled to each pixmap size.
using Drawing = std::function<void(QPainter &)>;

QPixmap drawn(int size, const Drawing &draw)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid onto the pixmap: at size 24 the factor is 1.5, so grid point 8 lands
    // on pixel 12.
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

QIcon icon(const Drawing &draw)
{
    QIcon result;
    for (int size : {16, 24, 32})
        result.addPixmap(drawn(size, draw));
    return result;
}

// left and right are the outer edges whichever way the triangle points; only the tip and the base
// change sides.
void triangle(QPainter &painter, const QColor &colour, qreal left, qreal right, bool pointingRight)
{
    const qreal tip = pointingRight ? right : left;
    const qreal base = pointingRight ? left : right;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF{QPointF(base, 3), QPointF(tip, 8), QPointF(base, 13)});
}

void bar(QPainter &painter, qreal left)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Glyph);
    painter.drawRect(QRectF(left, 3, 2, 10));
}

} // namespace

QIcon play()
{
    return icon([](QPainter &p) { triangle(p, PlayGreen, 4, 13, true); });
}

QIcon loop()
{
    return icon([](QPainter &p) {
        // A return arrow: down the right side, back along the bottom, and up.
        QPainterPath path;
        path.moveTo(4, 4);
        path.lineTo(11, 4);
        // Starts at the top of the ellipse, (11, 4), and sweeps 180 degrees clockwise to its
        // bottom, (11, 11), where the next line goes on to the left.
        path.arcTo(QRectF(8, 4, 6, 7), 90, -180);
        path.lineTo(6, 11);
        p.setPen(QPen(LoopBlue, 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(LoopBlue);
        p.drawPolygon(QPolygonF{QPointF(7, 7.5), QPointF(2.5, 11), QPointF(7, 14.5)});
    });
}

QIcon stop()
{
    return icon([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(StopRed);
        p.drawRect(QRectF(4, 4, 8, 8));
    });
}

QIcon seekToStart()
{
    return icon([](QPainter &p) {
        bar(p, 3);
        // The tip at 5 touches the bar, which covers 3 to 5.
        triangle(p, Glyph, 5, 13, false);
    });
}

QIcon seekToEnd()
{
    return icon([](QPainter &p) {
        triangle(p, Glyph, 3, 11, true);
        bar(p, 11);
    });
}

QPixmap waveEmblem()
{
    return drawn(32, [](QPainter &p) {
        // A loudspeaker with two sound arcs.
        p.setPen(Qt::NoPen);
        p.setBrush(Glyph);
        p.drawPolygon(QPolygonF{QPointF(1.5, 6), QPointF(4, 6), QPointF(8, 2.5), QPointF(8, 13.5), QPointF(4, 10),
                                QPointF(1.5, 10)});
        p.setPen(QPen(LoopBlue, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree: from -60 over 120 degrees gives an arc bulging
        // to the right.
        p.drawArc(QRectF(6, 5, 5, 6), -60 * 16, 120 * 16);
        p.drawArc(QRectF(5, 2.5, 9, 11), -60 * 16, 120 * 16);
    });
}

QPixmap videoEmblem()
{
    return drawn(32, [](QPainter &p) {
        // A strip of film: a dark band with holes and a frame.
        p.setPen(Qt::NoPen);
        p.setBrush(Glyph);
        p.drawRect(QRectF(1, 2, 14, 12));
        p.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i) {
            // The fourth hole runs from 12.4 to 14, inside the band's right edge at 15.
            p.drawRect(QRectF(2.2 + i * 3.4, 3, 1.6, 1.4));
            p.drawRect(QRectF(2.2 + i * 3.4, 11.6, 1.6, 1.4));
        }
        p.setBrush(QColor(120, 170, 230));
        p.drawRect(QRectF(2.5, 5.5, 11, 5));
    });
}

} // namespace TransportIcons
