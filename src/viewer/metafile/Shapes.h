#pragma once

#include <QList>
#include <QPainterPath>

// The outlines of GDI's shape calls, in logical units.
namespace metafile {

enum class ArcKind { Arc, Chord, Pie };

QPainterPath rectanglePath(const QRectF &box);
QPainterPath roundRectPath(const QRectF &box, QSizeF corner);
QPainterPath ellipsePath(const QRectF &box);
// An arc of the ellipse in box from the radial through start to the one
// through end; counter-clockwise on the screen unless clockwise is set.
QPainterPath arcPath(const QRectF &box, QPointF start, QPointF end, ArcKind kind, bool clockwise);
QPainterPath polyPath(const QList<QPointF> &points, bool closed);
// Cubic Béziers: a start point, then three points per curve.
QPainterPath bezierPath(const QList<QPointF> &points);

} // namespace metafile
