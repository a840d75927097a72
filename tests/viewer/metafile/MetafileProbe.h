#pragma once

#include <QImage>
#include <QString>

// Reading a rendered picture the way a test looks at it.
namespace metafile::test {

// Pixels in area (clipped to the picture) within tolerance of colour on
// each channel, at least half opaque.
int countColor(const QImage &image, const QRect &area, QColor color, int tolerance = 24);
// Pixels at least half opaque and darker than mid-grey.
int countDark(const QImage &image, const QRect &area);
// How far two pictures' dark pixels agree: shared over either (1 is alike).
double darkOverlap(const QImage &a, const QImage &b);
// The text as Qt draws it in family at pixelSize, black, top-left at 0,0.
QImage drawnText(const QString &text, const QString &family, int pixelSize, QSize size);

QByteArray readData(const QString &name);

} // namespace metafile::test
