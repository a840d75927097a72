/*
 * Paints GDI-style shapes, text and bitmaps, given in logical units, onto one QImage. Shapes are
 * mapped to picture pixels straight away, then either gathered in m_path while a path bracket is
 * open or painted by drawImagePath. Before painting, prepare() rebuilds the painter's mode,
 * background and clip from the device context, so nothing set for the previous operation carries
 * over. A bracket runs from beginPath through the shapes to endPath; after that the path can be
 * filled, stroked, widened or turned into a clip. Once a path proves too costly, m_exhausted stays
 * set and later paths are refused too.
 */
#include "viewer/metafile/Canvas.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainterPathStroker>

#include "viewer/metafile/FontFaces.h"
#include "viewer/metafile/PlaybackLimits.h"

namespace metafile {
namespace {

constexpr double MaxDashes = 10000;

enum RasterOp : quint32 {
    SrcCopy = 0x00CC0020, SrcPaint = 0x00EE0086, SrcAnd = 0x008800C6, SrcInvert = 0x00660046,
    NotSrcCopy = 0x00330008, PatCopy = 0x00F00021, PatInvert = 0x005A0049, DstInvert = 0x00550009,
    Blackness = 0x00000042, Whiteness = 0x00FF0062,
};

// Codes without a case, SrcCopy, PatCopy, Blackness and Whiteness among them, paint the source
// plainly over the picture.
QPainter::CompositionMode compositionForRop(quint32 rop)
{
    switch (rop) {
    case SrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case SrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case SrcInvert: case PatInvert: return QPainter::RasterOp_SourceXorDestination;
    case NotSrcCopy: return QPainter::RasterOp_NotSource;
    case DstInvert: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

Qt::BrushStyle hatchStyle(quint32 hatch)
{
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    case 5: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// The mask drops the cap and join bits that share the style word; pen() reads those separately.
Qt::PenStyle dashStyle(quint32 style)
{
    switch (style & PenStyleMask) {
    case PenDash: return Qt::DashLine;
    case PenDot: case PenAlternate: return Qt::DotLine;
    case PenDashDot: return Qt::DashDotLine;
    case PenDashDotDot: return Qt::DashDotDotLine;
    case PenNull: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// The determinant is the factor by which areas grow, so its root is one scale for both axes: 2
// across and 8 down give 4. A mapping that flips an axis has a negative determinant, hence the
// abs.
double averageScale(const QTransform &t)
{
    return std::sqrt(std::abs(t.determinant()));
}

// The picture's pixels a region may cover: the path drawn into a mask, read
// back as spans. Linear in the picture's area whatever the path holds.
QRegion regionFromPath(const QPainterPath &path, QSize size)
{
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return {};
    mask.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the mask's pixels are read.
        QPainter painter(&mask);
        painter.fillPath(path, Qt::black);
    }
    QList<QRect> rects;
    for (int y = 0; y < size.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        int x = 0;
        while (x < size.width()) {
            while (x < size.width() && qAlpha(row[x]) < 128)
                ++x;
            const int start = x;
            while (x < size.width() && qAlpha(row[x]) >= 128)
                ++x;
            // A row whose pixels 3 to 6 are covered yields QRect(3, y, 4, 1).
            if (x > start)
                rects.append(QRect(start, y, x - start, 1));
        }
    }
    // setRects takes the list as it is and needs it sorted by row, then by column, without
    // overlapping or touching neighbours in a row. The scan above produces just that order, so
    // keep it if the loops change.
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

} // namespace

QRegion regionFromRects(const QList<QRectF> &rects, QSize size)
{
    QPainterPath path;
    // With the odd-even rule, the overlap of two rectangles would count as outside.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF &rect : rects)
        path.addRect(rect);
    return regionFromPath(path, size);
}

// The painter stays active on the image for the canvas's whole life, and both arguments are kept
// by reference, so they must outlive it.
Canvas::Canvas(QImage &image, DeviceContext &dc) : m_image(image), m_dc(dc), m_painter(&image)
{
}

// Call this before setting a transform or an extra clip for one operation, as it resets both.
void Canvas::prepare(QPainter::CompositionMode mode)
{
    const DcState &s = m_dc.state();
    // The clip is in picture pixels, and Qt reads it through the transform.
    m_painter.resetTransform();
    m_painter.setCompositionMode(mode);
    // GDI draws shapes without anti-aliasing; Qt's anti-aliased filler is
    // also far slower on outlines whose edges cross many times.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setBackgroundMode(s.opaqueBackground ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(s.backgroundColor);
    if (s.clip)
        m_painter.setClipRegion(*s.clip);
    else
        m_painter.setClipping(false);
}

// The pen's mix with the picture; false when it leaves the picture as it is.
bool Canvas::prepareRop2()
{
    // Modes 1 and 16 fall to the default here because pen() already swaps its colour for black or
    // white.
    switch (m_dc.state().rop2) {
    case 11: return false; // R2_NOP
    case 4: prepare(QPainter::RasterOp_NotSource); break;
    case 6: prepare(QPainter::RasterOp_NotDestination); break;
    case 7: prepare(QPainter::RasterOp_SourceXorDestination); break;
    case 9: prepare(QPainter::RasterOp_SourceAndDestination); break;
    case 15: prepare(QPainter::RasterOp_SourceOrDestination); break;
    default: prepare(QPainter::CompositionMode_SourceOver); break;
    }
    return true;
}

// Builds the pen in picture pixels, for outlines that are already mapped. Under uneven scaling the
// line still has one width all round, taken from averageScale.
QPen Canvas::pen(const QTransform &toImage) const
{
    const LogPen &logical = m_dc.state().pen;
    const Qt::PenStyle style = dashStyle(logical.style);
    if (style == Qt::NoPen)
        return Qt::NoPen;
    QColor color = logical.color;
    switch (m_dc.state().rop2) {
    case 1: color = Qt::black; break;
    case 16: color = Qt::white; break;
    default: break;
    }
    const QSize size = m_image.size();
    // A width of 10 at scale 0.05 gives 0.5 and becomes 0, which Qt draws one pixel wide. On an
    // 800 by 600 picture the width stops at 2800.
    double width = logical.width * averageScale(toImage);
    // Thinner than a pixel is one pixel, as GDI draws it; a width past the
    // picture only costs time.
    width = !std::isfinite(width) || width <= 1 ? 0 : std::min(width, 2.0 * (size.width() + size.height()));
    QPen qt(QBrush(color), width, style);
    switch (logical.style & PenEndCapMask) {
    case PenEndCapSquare: qt.setCapStyle(Qt::SquareCap); break;
    case PenEndCapFlat: qt.setCapStyle(Qt::FlatCap); break;
    default: qt.setCapStyle(Qt::RoundCap); break;
    }
    switch (logical.style & PenJoinMask) {
    case PenJoinBevel: qt.setJoinStyle(Qt::BevelJoin); break;
    case PenJoinMiter: qt.setJoinStyle(Qt::MiterJoin); break;
    default: qt.setJoinStyle(Qt::RoundJoin); break;
    }
    return qt;
}

QBrush Canvas::brush() const
{
    const DcState &s = m_dc.state();
    const LogBrush &b = s.brush;
    switch (b.style) {
    case BrushNull:
        return Qt::NoBrush;
    case BrushHatched:
        return QBrush(b.color, hatchStyle(b.hatch));
    case BrushPattern: case BrushDibPattern: case BrushDibPatternPt:
        // A pattern brush without an image falls back to its plain colour.
        if (b.pattern.isNull())
            return QBrush(b.color);
        // A monochrome pattern has no colours of its own: dark pixels take the text colour and
        // light ones the background colour. They are looked up at each use, so a later colour
        // change in the device context shows in the next fill.
        if (b.monochrome) {
            QImage colored = b.pattern.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < colored.height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(colored.scanLine(y));
                for (int x = 0; x < colored.width(); ++x)
                    row[x] = qGray(row[x]) < 128 ? s.textColor.rgb() : s.backgroundColor.rgb();
            }
            return QBrush(colored);
        }
        return QBrush(b.pattern);
    default:
        return QBrush(b.color);
    }
}

// Estimates the cost as path elements times the picture rows they span: 1000 elements over 600
// rows count as 600000. The rows are at least 1, so a long path outside the picture still costs
// something. The flag is never cleared here, so one refusal also stops the simpler paths that
// follow.
bool Canvas::affordable(const QPainterPath &image)
{
    const QRectF rows = image.controlPointRect().intersected(QRectF(0, 0, m_image.width(), m_image.height()));
    if (double(image.elementCount()) * std::max(1.0, rows.height()) > MaxPathWork)
        m_exhausted = true;
    return !m_exhausted;
}

void Canvas::drawImagePath(const QPainterPath &image, bool fill, bool stroke)
{
    // The cost check comes first, so an oversized path sets the flag even when the mix mode would
    // draw nothing.
    if (!affordable(image) || !prepareRop2())
        return;
    m_painter.resetTransform();
    // The fill goes first so that the outline lies on top of it.
    if (fill) {
        QPainterPath filled = image;
        filled.setFillRule(m_dc.state().windingFill ? Qt::WindingFill : Qt::OddEvenFill);
        m_painter.fillPath(filled, brush());
    }
    if (stroke) {
        // The width follows the mapping at the time of drawing, also for a bracket whose points
        // were mapped earlier under another one.
        QPen qt = pen(m_dc.logicalToImage());
        if (qt.style() == Qt::NoPen)
            return;
        // Qt cuts a dashed outline into pieces it then fills; beyond some
        // thousands of dashes a solid line costs far less and looks the same.
        const double dash = std::max(1.0, qt.widthF()) * 6;
        // One dash with its gap takes about six pen widths, so a one-pixel dashed line turns solid
        // once it is longer than 60000 pixels.
        if (qt.style() != Qt::SolidLine && image.length() / dash > MaxDashes)
            qt.setStyle(Qt::SolidLine);
        m_painter.setPen(qt);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(image);
    }
}

// The points are mapped now, so a later change of mapping does not move what a bracket already
// holds. Inside a bracket fill and stroke have no effect; the call that ends up painting the path
// decides them.
void Canvas::draw(const QPainterPath &logical, bool fill, bool stroke, bool continuing)
{
    const QPainterPath image = m_dc.logicalToImage().map(logical);
    if (m_bracketOpen) {
        // connectPath draws on from the last point, while addPath would start a separate figure
        // and break the outline at each LINETO.
        if (continuing && !m_path.isEmpty())
            m_path.connectPath(image);
        else
            m_path.addPath(image);
        return;
    }
    drawImagePath(image, fill && m_dc.state().brush.style != BrushNull, stroke);
}

// The position is kept in logical units within DcState, so it is saved and restored with the rest.
void Canvas::moveTo(QPointF logical)
{
    m_dc.state().position = logical;
    if (m_bracketOpen)
        m_path.moveTo(m_dc.logicalToImage().map(logical));
}

// Works in this order: the opaque rectangle, the clip, the font size, the alignment and then the
// glyphs. The font is sized in picture pixels, so the transform used for drawing only moves and
// turns.
void Canvas::drawText(const TextRun &run)
{
    DcState &s = m_dc.state();
    const QTransform toImage = m_dc.logicalToImage();
    prepare(QPainter::CompositionMode_SourceOver);
    // Text paints its own background below, so the mode that prepare() took from the device
    // context is switched off.
    m_painter.setBackgroundMode(Qt::TransparentMode);
    m_painter.resetTransform();
    const QPolygonF rect = toImage.map(QPolygonF(run.rect.normalized()));
    // This comes before the test for empty text, so a run without text still fills its rectangle.
    if (run.options & TextOpaque)
        m_painter.fillRect(rect.boundingRect(), s.backgroundColor);
    // Narrows the clip that prepare() set; the next prepare() undoes it.
    if (run.options & TextClipped)
        m_painter.setClipRect(rect.boundingRect(), Qt::IntersectClip);
    if (run.text.isEmpty() || (run.options & TextGlyphIndex))
        return;
    const QString text = run.text.left(MaxTextCharacters);

    // These are the lengths of one logical unit along each axis after mapping, so a rotation does
    // not change them: m11 = 0 and m12 = 2 still give 2.
    const double sx = std::hypot(toImage.m11(), toImage.m12());
    const double sy = std::hypot(toImage.m21(), toImage.m22());
    // A font height of 0 asks for a default, here 12 device pixels; a negative height counts by
    // its size alone.
    const double heightPixels = s.font.height == 0 ? 12 * averageScale(m_dc.deviceToImage())
                                                   : std::abs(double(s.font.height)) * sy;
    const double em = emPixelsFor(s.font, heightPixels);
    if (!std::isfinite(em) || em < 0.5 || !std::isfinite(sx))
        return;
    // The cap at 1e6 keeps the rounded size within an int.
    const QFont font = qtFont(s.font, int(std::lround(std::min(em, 1e6))));
    const QFontMetricsF metrics(font);

    // The run's width in picture pixels, from its own advances or else from the font. Alignment,
    // background and the position update all rely on it.
    double total = 0;
    for (double advance : run.advances)
        total += advance * sx;
    if (run.advances.isEmpty())
        total = metrics.horizontalAdvance(text);

    // Bit 1 takes the text's start from the current position. The reference is a copy, so moving
    // the position afterwards does not shift this run. The move is turned back into logical units:
    // 60 pixels at sx = 2 advance it by 30.
    const bool updatePosition = s.textAlign & 1;
    const QPointF reference = updatePosition ? s.position : run.reference;
    if (updatePosition && sx > 0)
        s.position.rx() += total / sx;
    double x = 0, y = 0;
    // 2 aligns right and 6 centres: a run 100 pixels wide starts at -100 or -50 from the
    // reference.
    switch (s.textAlign & 6) {
    case 2: x = -total; break;
    case 6: x = -total / 2; break;
    default: break;
    }
    // Qt places text by its baseline. 24 puts the baseline on the reference, 8 the bottom of the
    // letters, and anything else their top.
    switch (s.textAlign & 24) {
    case 8: y = -metrics.descent(); break;
    case 24: break;
    default: y = metrics.ascent(); break;
    }
    const double worldAngle = std::atan2(s.world.m12(), s.world.m11()) * 180 / M_PI;
    const QPointF origin = toImage.map(reference);
    if (!std::isfinite(origin.x()) || !std::isfinite(origin.y()) || std::abs(origin.x()) > 1e7
        || std::abs(origin.y()) > 1e7)
        return;
    QTransform local;
    local.translate(origin.x(), origin.y());
    // Escapement is in tenths of a degree counter-clockwise, while a positive rotate() turns
    // clockwise with y pointing down, hence the minus: 900 gives -90 and the text runs upwards.
    local.rotate(worldAngle - s.font.escapement / 10.0);

    if (m_bracketOpen) {
        QPainterPath glyphs;
        glyphs.addText(QPointF(x, y), font, text);
        m_path.addPath(local.map(glyphs));
        return;
    }
    m_painter.setTransform(local);
    // Skipped when the run's own rectangle was already filled above.
    if (s.opaqueBackground && !(run.options & TextOpaque))
        m_painter.fillRect(QRectF(x, y - metrics.ascent(), total, metrics.ascent() + metrics.descent()),
                           s.backgroundColor);
    m_painter.setFont(font);
    m_painter.setPen(s.textColor);
    if (run.advances.isEmpty()) {
        m_painter.drawText(QPointF(x, y), text);
        return;
    }
    double offset = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character in two QChars: it is drawn once, and the advances of
        // both halves are added before the next one.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        m_painter.drawText(QPointF(x + offset, y), text.mid(i, length));
        for (qsizetype k = i; k < i + length && k < run.advances.size(); ++k)
            offset += run.advances[k] * sx;
        i += length - 1;
    }
}

void Canvas::drawBitmap(const QImage &bitmap, QRectF source, QRectF dest, quint32 rop)
{
    QImage picture = bitmap;
    // A negative size mirrors, and two negative sizes on the same axis cancel out.
    const bool mirrorX = (dest.width() < 0) != (source.width() < 0);
    const bool mirrorY = (dest.height() < 0) != (source.height() < 0);
    source = source.normalized().intersected(QRectF(picture.rect()));
    dest = dest.normalized();
    if (source.isEmpty() || dest.isEmpty())
        return;
    if (mirrorX || mirrorY) {
        // Only the source part is copied and flipped, so the source rectangle must then become the
        // whole of that copy.
        picture = picture.copy(source.toAlignedRect()).mirrored(mirrorX, mirrorY);
        source = QRectF(picture.rect());
    }
    prepare(compositionForRop(rop));
    const QTransform toImage = m_dc.logicalToImage();
    const QRectF bounds = toImage.mapRect(dest);
    if (!bounds.intersects(QRectF(m_image.rect())) || !std::isfinite(bounds.width()))
        return;
    // Without rotation or shear the bitmap goes to the mapped rectangle directly. mapRect returns
    // positive sizes, so an upward y axis does not turn the bitmap over.
    if (toImage.type() <= QTransform::TxScale) {
        m_painter.resetTransform();
        m_painter.drawImage(bounds, picture, source);
    } else {
        m_painter.setTransform(toImage);
        m_painter.drawImage(dest, picture, source);
    }
}

// Unlike compositionForRop, an unlisted code paints nothing here.
void Canvas::fillRect(const QRectF &dest, quint32 rop)
{
    QBrush fill;
    switch (rop) {
    case Blackness: fill = Qt::black; break;
    case Whiteness: fill = Qt::white; break;
    // The inverting mode ignores the source colour; the brush just has to cover the area.
    case DstInvert: fill = Qt::white; break;
    case PatCopy: case PatInvert: fill = brush(); break;
    default: return;
    }
    prepare(compositionForRop(rop));
    m_painter.resetTransform();
    QPainterPath path;
    path.addRect(dest.normalized());
    m_painter.fillPath(m_dc.logicalToImage().map(path), fill);
}

void Canvas::setPixel(QPointF logical, QColor color)
{
    const QPointF at = m_dc.logicalToImage().map(logical);
    if (!QRectF(m_image.rect()).contains(at))
        return;
    prepare(QPainter::CompositionMode_SourceOver);
    m_painter.resetTransform();
    // Covers one picture pixel whatever the scale: (10.7, 3.2) fills pixel (10, 3).
    m_painter.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), color);
}

void Canvas::beginPath()
{
    m_path = QPainterPath();
    m_bracketOpen = true;
}

// Drops the path as well, whereas endPath() keeps it for painting or clipping.
void Canvas::abortPath()
{
    m_path = QPainterPath();
    m_bracketOpen = false;
}

void Canvas::closeFigure()
{
    if (m_bracketOpen)
        m_path.closeSubpath();
}

// Does nothing until endPath() has closed the bracket. Painting uses the path up, even when it was
// refused as too costly.
void Canvas::drawBracket(bool fill, bool stroke)
{
    if (m_bracketOpen)
        return;
    drawImagePath(m_path, fill && m_dc.state().brush.style != BrushNull, stroke);
    m_path = QPainterPath();
}

// Replaces the path by the outline of its own stroke, which stays in m_path for a later fill or
// clip.
void Canvas::widenPath()
{
    if (m_bracketOpen)
        return;
    QPainterPathStroker stroker(pen(m_dc.logicalToImage()));
    // pen() reports thin lines as 0, so the width is raised to one pixel here.
    stroker.setWidth(std::max(1.0, stroker.width()));
    m_path = stroker.createStroke(m_path);
}

void Canvas::selectClipPath(int mode)
{
    if (m_bracketOpen)
        return;
    QPainterPath path = m_path;
    path.setFillRule(m_dc.state().windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    // A path that is too costly leaves the clip as it was, but is still discarded.
    if (affordable(path))
        m_dc.combineClip(regionFromPath(path, m_image.size()), mode);
    m_path = QPainterPath();
}

} // namespace metafile
