/*
 * Builds QPainterPath outlines from the boxes and points of GDI shape calls. Boxes are normalized
 * first, so corners given in any order make the same shape.
 */
#include "viewer/metafile/Shapes.h"

#include <cmath>

namespace metafile {
namespace {

// Angle in degrees as Qt's arc calls count it, with y negated because it grows downwards. Dividing
// by the radii treats the ellipse as a circle: in a box 200 by 100, a point 100 right of and 50
// above the centre is at 45 degrees.
double parametricAngle(const QRectF &box, QPointF point)
{
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    return std::atan2(-(point.y() - c.y()) / ry, (point.x() - c.x()) / rx) * 180 / M_PI;
}

} // namespace

QPainterPath rectanglePath(const QRectF &box)
{
    QPainterPath path;
    path.addRect(box.normalized());
    return path;
}

QPainterPath roundRectPath(const QRectF &box, QSizeF corner)
{
    QPainterPath path;
    const QRectF r = box.normalized();
    // The corner size is that of a whole ellipse, so half of it is the radius.
    const double rx = std::min(std::abs(corner.width()) / 2, r.width() / 2);
    const double ry = std::min(std::abs(corner.height()) / 2, r.height() / 2);
    path.addRoundedRect(r, rx, ry);
    return path;
}

QPainterPath ellipsePath(const QRectF &box)
{
    QPainterPath path;
    path.addEllipse(box.normalized());
    return path;
}

QPainterPath arcPath(const QRectF &box, QPointF start, QPointF end, ArcKind kind, bool clockwise)
{
    const QRectF r = box.normalized();
    QPainterPath path;
    if (r.width() <= 0 || r.height() <= 0)
        return path;
    const double from = parametricAngle(r, start);
    double sweep = parametricAngle(r, end) - from;
    // This must come before the loops, which an infinite sweep would never leave.
    if (!std::isfinite(from) || !std::isfinite(sweep))
        return path;
    // Whole turns give the sweep its direction: from 90 to 0 degrees is -90 clockwise and 270 the
    // other way. Equal angles give a full ellipse.
    if (clockwise) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    // arcTo draws a line from the current point to the arc's start, which makes the first side of
    // a pie; closing the path makes the second.
    if (kind == ArcKind::Pie)
        path.moveTo(r.center());
    else
        path.arcMoveTo(r, from);
    path.arcTo(r, from, sweep);
    if (kind != ArcKind::Arc)
        path.closeSubpath();
    return path;
}

QPainterPath polyPath(const QList<QPointF> &points, bool closed)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath bezierPath(const QList<QPointF> &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    // Points left over after the last full three are dropped: six points give one curve.
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    return path;
}

} // namespace metafile
