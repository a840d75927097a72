#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include "viewer/metafile/DeviceContext.h"

namespace metafile {

enum TextOptions : quint32 { TextOpaque = 0x02, TextClipped = 0x04, TextGlyphIndex = 0x10, TextPdy = 0x2000 };

// A text record's content, in logical units.
struct TextRun {
    QPointF reference;
    QString text;
    QList<double> advances; // one per QChar, or empty for the font's own advances
    quint32 options = 0;
    QRectF rect; // for TextOpaque and TextClipped
};

// The picture's pixels that rectangles in picture pixels cover, in time
// linear in their count and the picture's area.
QRegion regionFromRects(const QList<QRectF> &rects, QSize size);

// Draws GDI operations given in logical units with the device context's
// objects onto the picture. While a path bracket is open, outlines go into
// the path instead of onto the picture.
class Canvas {
public:
    Canvas(QImage &image, DeviceContext &dc);

    // A shape filled with the brush and outlined with the pen. A continuing
    // shape (LINETO, POLYLINETO) joins the open figure of a path bracket.
    void draw(const QPainterPath &logical, bool fill, bool stroke, bool continuing = false);
    // Sets the current position; in a path bracket it starts a figure.
    void moveTo(QPointF logical);
    void drawText(const TextRun &run);
    // source in the bitmap's pixels; dest in logical units (negative sizes mirror).
    void drawBitmap(const QImage &bitmap, QRectF source, QRectF dest, quint32 rop);
    // A raster operation without a source: pattern, black, white or inverted.
    void fillRect(const QRectF &dest, quint32 rop);
    void setPixel(QPointF logical, QColor color);

    void beginPath();
    void endPath() { m_bracketOpen = false; }
    void abortPath();
    void closeFigure();
    void fillPath() { drawBracket(true, false); }
    void strokePath() { drawBracket(false, true); }
    void strokeAndFillPath() { drawBracket(true, true); }
    void widenPath();
    void selectClipPath(int mode);
    bool bracketOpen() const { return m_bracketOpen; }
    // Whether a shape was too complex to draw in the time a picture may take.
    bool exhausted() const { return m_exhausted; }

private:
    void prepare(QPainter::CompositionMode mode);
    bool prepareRop2();
    QPen pen(const QTransform &toImage) const;
    QBrush brush() const;
    void drawImagePath(const QPainterPath &image, bool fill, bool stroke);
    void drawBracket(bool fill, bool stroke);
    bool affordable(const QPainterPath &image);

    QImage &m_image;
    DeviceContext &m_dc;
    QPainter m_painter;
    QPainterPath m_path; // in picture pixels
    bool m_bracketOpen = false;
    bool m_exhausted = false;
};

} // namespace metafile
