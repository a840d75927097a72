/*
 * Measures rendered pictures by counting pixels and comparing dark areas, so that tests can allow
 * for anti-aliasing instead of asking for identical images. The colour and dark counts share one
 * loop, and the overlap uses the same idea of dark on two pictures. Drawn text gives it a
 * reference to compare with, and sample files are read from the test data folder.
 */
#include "MetafileProbe.h"

#include <cstdlib>

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace metafile::test {

namespace {

// Anti-aliased edges over the transparent background are partly opaque.
template<typename Test>
int countPixels(const QImage &picture, const QRect &area, Test test)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    // An area wholly outside the picture leaves an empty rectangle, so neither loop runs and the
    // count is 0.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qAlpha(p) >= 128 && test(p);
        }
    }
    return count;
}

// Opacity is checked here too because darkOverlap calls this directly. A transparent pixel is
// stored as zeros and would otherwise pass for black.
bool isDark(QRgb p)
{
    return qAlpha(p) >= 128 && qGray(p) < 128;
}

} // namespace

int countColor(const QImage &picture, const QRect &area, QColor color, int tolerance)
{
    return countPixels(picture, area, [&](QRgb p) {
        return std::abs(qRed(p) - color.red()) <= tolerance && std::abs(qGreen(p) - color.green()) <= tolerance
            && std::abs(qBlue(p) - color.blue()) <= tolerance;
    });
}

int countDark(const QImage &picture, const QRect &area)
{
    return countPixels(picture, area, isDark);
}

double darkOverlap(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    const auto dark = [](const QImage &image, int x, int y) { return image.valid(x, y) && isDark(image.pixel(x, y)); };
    int both = 0, either = 0;
    // The larger width and height are walked, and a place outside one picture counts as not dark
    // there. Dark pixels beyond the smaller picture therefore lower the result.
    const QSize size = a.size().expandedTo(b.size());
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool inA = dark(first, x, y), inB = dark(second, x, y);
            both += inA && inB;
            either += inA || inB;
        }
    }
    // Two pictures without dark pixels give 0, so blank never passes for alike. With 30 shared out
    // of 60 dark in either, the result is 0.5.
    return either == 0 ? 0 : double(both) / either;
}

QImage drawnText(const QString &text, const QString &family, int pixelSize, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setKerning(false);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText places the baseline, so the ascent moves the top of the line to 0.
    painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), text);
    return image;
}

QByteArray readData(const QString &name)
{
    QFile file(QStringLiteral(VEMO_METAFILE_DATA "/") + name);
    // A file that cannot be opened gives the same empty array as an empty one, so callers have to
    // check for it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace metafile::test
