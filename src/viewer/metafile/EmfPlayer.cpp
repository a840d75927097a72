/*
 * Plays an enhanced metafile into a QImage. playEmf() takes the picture's area and scale from the
 * header, creates the image and a device context that maps reference-device pixels onto it, and
 * hands the records to EmfPlayback. play() cuts out one record at a time and playRecord() sends it
 * to a handler, which changes the device context's state, fills or selects a slot in the object
 * table, or draws through the canvas. Later records depend on the state and objects left by
 * earlier ones, so order matters. A handler that returns false ends playback, and the picture is
 * then dropped as a whole.
 */
#include "viewer/metafile/EmfPlayer.h"

#include <cmath>

#include "viewer/metafile/Canvas.h"
#include "viewer/metafile/DeviceContext.h"
#include "viewer/metafile/DibDecoder.h"
#include "viewer/metafile/ObjectTable.h"
#include "viewer/metafile/Playback.h"
#include "viewer/metafile/PlaybackLimits.h"
#include "viewer/metafile/RecordReader.h"
#include "viewer/metafile/Shapes.h"
#include "viewer/metafile/TextDecoding.h"

namespace metafile {
namespace {

constexpr quint32 EmfSignature = 0x464D4520;
// The last header field readLayout() needs starts at byte 84 and is four bytes long, which makes
// 88.
constexpr qint64 MinHeaderSize = 88;
// The top bit marks an index as a stock object instead of a table slot: 0x80000007 asks for
// stockObject(7).
constexpr quint32 StockFlag = 0x80000000;
constexpr qint64 P = 8; // the record's fields follow its type and size

// The values are the type numbers stored in the file. poly() also relies on 85 to 89 listing the
// 16-bit kinds in the same order as 2 to 6 list the 32-bit ones.
enum Record : quint32 {
    EmrHeader = 1, EmrPolyBezier = 2, EmrPolygon = 3, EmrPolyline = 4, EmrPolyBezierTo = 5,
    EmrPolylineTo = 6, EmrPolyPolyline = 7, EmrPolyPolygon = 8, EmrSetWindowExtEx = 9,
    EmrSetWindowOrgEx = 10, EmrSetViewportExtEx = 11, EmrSetViewportOrgEx = 12, EmrEof = 14,
    EmrSetPixelV = 15, EmrSetMapMode = 17, EmrSetBkMode = 18, EmrSetPolyFillMode = 19, EmrSetRop2 = 20,
    EmrSetTextAlign = 22, EmrSetTextColor = 24, EmrSetBkColor = 25, EmrOffsetClipRgn = 26,
    EmrMoveToEx = 27, EmrExcludeClipRect = 29, EmrIntersectClipRect = 30, EmrScaleViewportExtEx = 31,
    EmrScaleWindowExtEx = 32, EmrSaveDc = 33, EmrRestoreDc = 34, EmrSetWorldTransform = 35,
    EmrModifyWorldTransform = 36, EmrSelectObject = 37, EmrCreatePen = 38, EmrCreateBrushIndirect = 39,
    EmrDeleteObject = 40, EmrAngleArc = 41, EmrEllipse = 42, EmrRectangle = 43, EmrRoundRect = 44,
    EmrArc = 45, EmrChord = 46, EmrPie = 47, EmrSelectPalette = 48, EmrCreatePalette = 49, EmrLineTo = 54,
    EmrArcTo = 55, EmrPolyDraw = 56, EmrSetArcDirection = 57, EmrBeginPath = 59, EmrEndPath = 60,
    EmrCloseFigure = 61, EmrFillPath = 62, EmrStrokeAndFillPath = 63, EmrStrokePath = 64,
    EmrWidenPath = 66, EmrSelectClipPath = 67, EmrAbortPath = 68, EmrExtSelectClipRgn = 75,
    EmrBitBlt = 76, EmrStretchBlt = 77, EmrSetDiBitsToDevice = 80, EmrStretchDiBits = 81,
    EmrExtCreateFontIndirectW = 82, EmrExtTextOutA = 83, EmrExtTextOutW = 84, EmrPolyBezier16 = 85,
    EmrPolygon16 = 86, EmrPolyline16 = 87, EmrPolyBezierTo16 = 88, EmrPolylineTo16 = 89,
    EmrPolyPolyline16 = 90, EmrPolyPolygon16 = 91, EmrPolyDraw16 = 92, EmrCreateMonoBrush = 93,
    EmrCreateDibPatternBrushPt = 94, EmrExtCreatePen = 95, EmrCreateColorSpace = 99,
    EmrAlphaBlend = 114, EmrCreateColorSpaceW = 122,
};

// What the header settles before playback: the object table's size, where the records start, and
// how device pixels relate to millimetres and to the finished picture.
struct Layout {
    quint32 handles = 0;
    qint64 firstRecord = 0;
    QPointF pixelsPerMm;
    QRectF frameDevice; // the picture's area in reference-device pixels
    QSizeF natural;     // screen pixels
};

std::optional<Layout> readLayout(RecordReader &file)
{
    Layout layout;
    const qint64 headerSize = file.u32(4);
    const QRectF bounds(QPointF(file.i32(8), file.i32(12)), QPointF(file.i32(16), file.i32(20)));
    const QRectF frame(QPointF(file.i32(24), file.i32(28)), QPointF(file.i32(32), file.i32(36)));
    layout.handles = file.u16(56);
    const double deviceX = file.i32(72), deviceY = file.i32(76), mmX = file.i32(80), mmY = file.i32(84);
    // The fields are read first and ok() is asked once for them all. The stated header size must
    // cover the fields used here and lie inside the file, since the first record is looked for
    // right behind it.
    if (!file.ok() || headerSize < MinHeaderSize || !file.has(0, headerSize))
        return std::nullopt;
    layout.firstRecord = headerSize;
    // All four numbers must be positive because they serve as divisors or as the scale itself;
    // otherwise the screen's resolution stands in. A device 1920 pixels and 480 mm wide gives 4
    // pixels per mm.
    const bool metrics = deviceX > 0 && deviceY > 0 && mmX > 0 && mmY > 0;
    layout.pixelsPerMm = metrics ? QPointF(deviceX / mmX, deviceY / mmY) : QPointF(ScreenDpi / 25.4, ScreenDpi / 25.4);
    const double px = layout.pixelsPerMm.x(), py = layout.pixelsPerMm.y();
    // The frame is preferred. At 4 pixels per mm, a frame width of 21000 is 210 mm and so 840
    // device pixels.
    if (frame.width() > 0 && frame.height() > 0) {
        // The frame is in hundredths of a millimetre.
        layout.frameDevice = QRectF(frame.x() / 100 * px, frame.y() / 100 * py, frame.width() / 100 * px,
                                    frame.height() / 100 * py);
        // An inch has 2540 hundredths of a millimetre, so this is inches times the screen's dots
        // per inch.
        layout.natural = QSizeF(frame.width() / 2540 * ScreenDpi, frame.height() / 2540 * ScreenDpi);
    } else if (bounds.width() >= 0 && bounds.height() >= 0) {
        // The bounds include their last pixel, so 0 to 99 is 100 pixels wide. That is also why a
        // width of 0 is accepted above: it stands for one pixel.
        layout.frameDevice = bounds.adjusted(0, 0, 1, 1);
        // Device pixels become millimetres, then inches, then screen pixels.
        layout.natural = QSizeF(layout.frameDevice.width() / px / 25.4 * ScreenDpi,
                                layout.frameDevice.height() / py / 25.4 * ScreenDpi);
    } else {
        return std::nullopt;
    }
    return layout;
}

QPointF pointAt(RecordReader &r, qint64 offset)
{
    return QPointF(r.i32(offset), r.i32(offset + 4));
}

// Reads left, top, right and bottom as two corners. The result is not normalised, so swapped
// corners give a negative width or height.
QRectF rectAt(RecordReader &r, qint64 offset)
{
    return QRectF(QPointF(r.i32(offset), r.i32(offset + 4)), QPointF(r.i32(offset + 8), r.i32(offset + 12)));
}

// Reads count points as 16-bit or 32-bit pairs. The cap and the range test come before reserve(),
// so a huge count cannot ask for memory the record does not back up.
std::optional<QList<QPointF>> readPoints(RecordReader &r, qint64 offset, qint64 count, bool small)
{
    const qint64 size = small ? 4 : 8;
    if (count > MaxPointsPerRecord || !r.need(offset, count * size))
        return std::nullopt;
    QList<QPointF> points;
    points.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = offset + i * size;
        points.append(small ? QPointF(r.i16(at), r.i16(at + 2)) : QPointF(r.i32(at), r.i32(at + 4)));
    }
    return points;
}

// UTF-16 at any offset: the file may place it unaligned.
QString wideString(RecordReader &r, qint64 offset, qint64 count)
{
    // An empty result does not tell a failed read from an empty text, so callers also look at
    // r.ok().
    if (!r.need(offset, count * 2))
        return {};
    QString text(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        text[i] = QChar(r.u16(offset + 2 * i));
    return text;
}

// Reads the matrix in the order m11, m12, m21, m22, dx, dy. NaN, infinite and very large values
// give nullopt, which callers treat as no change to the world transform, not as an error.
std::optional<QTransform> transformAt(RecordReader &r, qint64 offset)
{
    double m[6];
    for (int i = 0; i < 6; ++i) {
        m[i] = r.f32(offset + 4 * i);
        if (!std::isfinite(m[i]) || std::abs(m[i]) > 1e9)
            return std::nullopt;
    }
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

// The canvas, device context, object table and budget used by the handlers come from the Playback
// base. Handlers return false to stop playback; a record that is merely ignored returns true.
class EmfPlayback : private Playback {
public:
    EmfPlayback(QImage &image, DeviceContext &dc, quint32 handles, std::stop_token stop)
        : Playback(image, dc, handles, std::move(stop))
    {
    }

    bool play(RecordReader &file, qint64 offset);

private:
    bool playRecord(quint32 type, RecordReader &r);
    bool putObject(quint32 index, GdiObject object);
    bool selectObject(quint32 index);
    bool deleteObject(quint32 index);
    bool createPen(RecordReader &r);
    bool extCreatePen(RecordReader &r);
    bool createBrush(RecordReader &r);
    bool createPatternBrush(RecordReader &r, bool monochrome);
    bool createFont(RecordReader &r);
    bool createPalette(RecordReader &r);
    bool poly(quint32 type, RecordReader &r);
    bool polyPoly(quint32 type, RecordReader &r);
    bool polyDraw(quint32 type, RecordReader &r);
    bool arc(RecordReader &r, ArcKind kind, bool lineTo);
    bool angleArc(RecordReader &r);
    bool modifyWorld(RecordReader &r);
    bool selectClipRegion(RecordReader &r);
    bool extTextOut(RecordReader &r, bool wide);
    std::optional<QImage> bitmapAt(RecordReader &r, qint64 infoField, quint32 usage, bool keepAlpha);
    bool blit(quint32 type, RecordReader &r);
    bool stretchDiBits(RecordReader &r, bool stretch);
};

// Walks the records from offset until EmrEof. Running out of bytes or budget before that record
// counts as failure, so a truncated file gives no picture.
bool EmfPlayback::play(RecordReader &file, qint64 offset)
{
    while (true) {
        if (!file.has(offset, 8) || !m_budget.spend())
            return false;
        const quint32 type = file.u32(offset);
        const qint64 size = file.u32(offset + 4);
        // The size includes the 8 bytes of type and size. A smaller one would let the loop stand
        // still or land inside the same record.
        if (size < 8 || !file.has(offset, size))
            return false;
        if (type == EmrEof)
            return true;
        // The handler gets a reader for this record alone, so its offsets count from the record's
        // start. A record at 108 with size 24 has its fields at 116, and the next one starts at
        // 132.
        RecordReader record = file.sub(offset, size);
        if (!playRecord(type, record) || !record.ok() || m_canvas.exhausted())
            return false;
        offset += size;
    }
}

bool EmfPlayback::playRecord(quint32 type, RecordReader &r)
{
    DcState &s = m_dc.state();
    // Many cases use their fields without asking ok() first. play() asks it after the handler
    // returns and gives up the picture if a read failed.
    switch (type) {
    case EmrSaveDc: return m_dc.save();
    case EmrRestoreDc: m_dc.restore(r.i32(P)); return true;
    case EmrSetMapMode: m_dc.setMapMode(int(r.u32(P))); return true;
    case EmrSetBkMode: s.opaqueBackground = r.u32(P) == 2; return true;
    case EmrSetPolyFillMode: s.windingFill = r.u32(P) == 2; return true;
    case EmrSetRop2: s.rop2 = int(r.u32(P)); return true;
    case EmrSetTextAlign: s.textAlign = r.u32(P); return true;
    case EmrSetTextColor: s.textColor = colorFromRef(r.u32(P)); return true;
    case EmrSetBkColor: s.backgroundColor = colorFromRef(r.u32(P)); return true;
    case EmrSetArcDirection: s.clockwiseArcs = r.u32(P) == 2; return true;
    case EmrSetWindowExtEx: m_dc.setWindowExt(pointAt(r, P)); return true;
    case EmrSetWindowOrgEx: m_dc.setWindowOrg(pointAt(r, P)); return true;
    case EmrSetViewportExtEx: m_dc.setViewportExt(pointAt(r, P)); return true;
    case EmrSetViewportOrgEx: m_dc.setViewportOrg(pointAt(r, P)); return true;
    case EmrScaleViewportExtEx:
        m_dc.scaleViewportExt(r.i32(P), r.i32(P + 4), r.i32(P + 8), r.i32(P + 12));
        return true;
    case EmrScaleWindowExtEx:
        m_dc.scaleWindowExt(r.i32(P), r.i32(P + 4), r.i32(P + 8), r.i32(P + 12));
        return true;
    case EmrSetWorldTransform: {
        // An unusable matrix leaves the current world transform in place.
        if (const auto world = transformAt(r, P))
            m_dc.setWorld(*world);
        return true;
    }
    case EmrModifyWorldTransform: return modifyWorld(r);
    // Palettes live in the same table as pens, brushes and fonts, so one lookup serves both
    // records.
    case EmrSelectObject: case EmrSelectPalette: return selectObject(r.u32(P));
    case EmrDeleteObject: return deleteObject(r.u32(P));
    case EmrCreatePen: return createPen(r);
    case EmrExtCreatePen: return extCreatePen(r);
    case EmrCreateBrushIndirect: return createBrush(r);
    case EmrCreateMonoBrush: return createPatternBrush(r, true);
    case EmrCreateDibPatternBrushPt: return createPatternBrush(r, false);
    case EmrExtCreateFontIndirectW: return createFont(r);
    case EmrCreatePalette: return createPalette(r);
    // Colour spaces are not applied, but they take a slot so that the table's numbering follows
    // the file.
    case EmrCreateColorSpace: case EmrCreateColorSpaceW: return putObject(r.u32(P), OtherObject{});
    case EmrMoveToEx: m_canvas.moveTo(pointAt(r, P)); return true;
    case EmrLineTo: {
        const QPointF to = pointAt(r, P);
        // The last argument is true for figures that start at the current position, here and in
        // the other handlers.
        if (r.ok())
            m_canvas.draw(polyPath({s.position, to}, false), false, true, true);
        // The position moves after drawing, because the path above starts from the old one.
        s.position = to;
        return true;
    }
    case EmrRectangle: m_canvas.draw(rectanglePath(rectAt(r, P)), true, true); return true;
    case EmrEllipse: m_canvas.draw(ellipsePath(rectAt(r, P)), true, true); return true;
    case EmrRoundRect: {
        const QSizeF corner(r.i32(P + 16), r.i32(P + 20));
        m_canvas.draw(roundRectPath(rectAt(r, P), corner), true, true);
        return true;
    }
    case EmrArc: return arc(r, ArcKind::Arc, false);
    case EmrArcTo: return arc(r, ArcKind::Arc, true);
    case EmrChord: return arc(r, ArcKind::Chord, false);
    case EmrPie: return arc(r, ArcKind::Pie, false);
    case EmrAngleArc: return angleArc(r);
    case EmrPolyBezier: case EmrPolygon: case EmrPolyline: case EmrPolyBezierTo: case EmrPolylineTo:
    case EmrPolyBezier16: case EmrPolygon16: case EmrPolyline16: case EmrPolyBezierTo16: case EmrPolylineTo16:
        return poly(type, r);
    case EmrPolyPolyline: case EmrPolyPolygon: case EmrPolyPolyline16: case EmrPolyPolygon16:
        return polyPoly(type, r);
    case EmrPolyDraw: case EmrPolyDraw16: return polyDraw(type, r);
    case EmrSetPixelV: m_canvas.setPixel(pointAt(r, P), colorFromRef(r.u32(P + 8))); return true;
    case EmrBeginPath: m_canvas.beginPath(); return true;
    case EmrEndPath: m_canvas.endPath(); return true;
    case EmrCloseFigure: m_canvas.closeFigure(); return true;
    case EmrAbortPath: m_canvas.abortPath(); return true;
    // The cost of path work depends on the path and not on the record's size, so the time limit is
    // asked right after it.
    case EmrFillPath: m_canvas.fillPath(); return m_budget.inTime();
    case EmrStrokePath: m_canvas.strokePath(); return m_budget.inTime();
    case EmrStrokeAndFillPath: m_canvas.strokeAndFillPath(); return m_budget.inTime();
    case EmrWidenPath: m_canvas.widenPath(); return m_budget.inTime();
    case EmrSelectClipPath: m_canvas.selectClipPath(int(r.u32(P))); return true;
    case EmrIntersectClipRect: m_dc.intersectClip(rectAt(r, P)); return true;
    case EmrExcludeClipRect: m_dc.excludeClip(rectAt(r, P)); return true;
    case EmrOffsetClipRgn: m_dc.offsetClip(pointAt(r, P)); return true;
    case EmrExtSelectClipRgn: return selectClipRegion(r);
    case EmrExtTextOutA: return extTextOut(r, false);
    case EmrExtTextOutW: return extTextOut(r, true);
    case EmrBitBlt: case EmrStretchBlt: case EmrAlphaBlend: return blit(type, r);
    case EmrStretchDiBits: return stretchDiBits(r, true);
    case EmrSetDiBitsToDevice: return stretchDiBits(r, false);
    default: return true; // comments (EMF+ among them) and records we do not draw
    }
}

// Stores an object under the file's own index. Index 0 is reserved for the metafile itself and is
// refused. The pattern total is tested after the object is stored, so it already includes the new
// brush.
bool EmfPlayback::putObject(quint32 index, GdiObject object)
{
    return index != 0 && m_objects.put(index, std::move(object)) && m_objects.patternPixels() <= MaxPatternPixels;
}

bool EmfPlayback::selectObject(quint32 index)
{
    // Declared out here so that the pointer to it is still valid at the select() call below.
    GdiObject stock;
    const GdiObject *object = nullptr;
    if (index & StockFlag) {
        stock = stockObject(index & ~StockFlag);
        object = &stock;
    } else {
        if (index == 0 || !m_objects.inRange(index))
            return false;
        // An index outside the table is an error, but an empty slot is tolerated and leaves the
        // current selection as it was.
        object = m_objects.find(index);
        if (!object)
            return true;
    }
    m_dc.select(*object);
    return true;
}

bool EmfPlayback::deleteObject(quint32 index)
{
    // Stock objects are not in the table, so deleting one does nothing.
    if (index & StockFlag)
        return true;
    if (index == 0 || !m_objects.inRange(index))
        return false;
    m_objects.remove(index);
    return true;
}

bool EmfPlayback::createPen(RecordReader &r)
{
    LogPen pen;
    pen.style = r.u32(P + 4);
    // The width is stored as a point whose y at P + 12 is skipped. Converting to double before
    // abs() avoids overflow for the lowest 32-bit value.
    pen.width = std::abs(double(r.i32(P + 8)));
    pen.color = colorFromRef(r.u32(P + 16));
    return r.ok() && putObject(r.u32(P), pen);
}

bool EmfPlayback::extCreatePen(RecordReader &r)
{
    LogPen pen;
    pen.style = r.u32(P + 20);
    pen.width = r.u32(P + 24);
    // A null brush means the pen draws nothing, so the line style is replaced by PenNull while the
    // other style bits stay. With other brushes the pen's colour is used.
    if (r.u32(P + 28) == BrushNull)
        pen.style = (pen.style & ~quint32(PenStyleMask)) | PenNull;
    pen.color = colorFromRef(r.u32(P + 32));
    return r.ok() && putObject(r.u32(P), pen);
}

bool EmfPlayback::createBrush(RecordReader &r)
{
    LogBrush brush;
    brush.style = r.u32(P + 4);
    brush.color = colorFromRef(r.u32(P + 8));
    brush.hatch = r.u32(P + 12);
    return r.ok() && putObject(r.u32(P), brush);
}

bool EmfPlayback::createPatternBrush(RecordReader &r, bool monochrome)
{
    const quint32 usage = r.u32(P + 4);
    // The bitmap is decoded now, with the palette selected at this moment, so a later palette
    // change does not alter the brush. A bitmap that cannot be decoded ends playback.
    const auto pattern = bitmapAt(r, P + 8, usage, false);
    if (!r.ok() || !pattern)
        return false;
    LogBrush brush;
    brush.style = BrushDibPatternPt;
    brush.pattern = *pattern;
    brush.monochrome = monochrome;
    return putObject(r.u32(P), brush);
}

bool EmfPlayback::createFont(RecordReader &r)
{
    const qint64 f = P + 4; // the LOGFONTW
    LogFont font;
    font.height = r.i32(f);
    font.width = r.i32(f + 4);
    font.escapement = r.i32(f + 8);
    // The orientation at f + 12 is skipped; text direction is taken from the escapement.
    font.weight = r.i32(f + 16);
    font.italic = r.u8(f + 20);
    font.underline = r.u8(f + 21);
    font.strikeOut = r.u8(f + 22);
    font.charSet = r.u8(f + 23);
    font.pitchAndFamily = r.u8(f + 27);
    const QString name = wideString(r, f + 28, 32);
    if (!r.ok())
        return false;
    // The name field is a fixed 32 units. Text after the first null is leftover, and a name that
    // fills the field has no null at all.
    const qsizetype end = name.indexOf(QChar(0));
    font.faceName = end >= 0 ? name.left(end) : name;
    return putObject(r.u32(P), font);
}

bool EmfPlayback::createPalette(RecordReader &r)
{
    const quint16 count = r.u16(P + 6);
    if (!r.need(P + 8, qint64(count) * 4))
        return false;
    Palette palette;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = P + 8 + 4 * i;
        // Palette entries start with red, unlike a DIB's colour table, and their fourth byte holds
        // flags that are not used.
        palette.entries.append(qRgb(r.u8(at), r.u8(at + 1), r.u8(at + 2)));
    }
    return putObject(r.u32(P), palette);
}

// Handles the single-figure point records in both widths. The fields open with 16 bytes of bounds,
// which are skipped; the point count and the points follow.
bool EmfPlayback::poly(quint32 type, RecordReader &r)
{
    const bool small = type >= EmrPolyBezier16;
    // Folds the 16-bit types onto the 32-bit ones so one switch serves both: 88 - 85 + 2 = 5,
    // which is EmrPolyBezierTo.
    const quint32 kind = small ? type - EmrPolyBezier16 + EmrPolyBezier : type;
    const auto points = readPoints(r, P + 20, r.u32(P + 16), small);
    if (!points)
        return false;
    DcState &s = m_dc.state();
    switch (kind) {
    case EmrPolygon: m_canvas.draw(polyPath(*points, true), true, true); break;
    case EmrPolyline: m_canvas.draw(polyPath(*points, false), false, true); break;
    case EmrPolyBezier: m_canvas.draw(bezierPath(*points), false, true); break;
    case EmrPolylineTo: case EmrPolyBezierTo: {
        // last() below needs at least one point, and with none the position must stay where it is.
        if (points->isEmpty())
            break;
        // The current position becomes the first point, which for curves gives the usual start
        // followed by groups of three.
        QList<QPointF> from{s.position};
        from.append(*points);
        m_canvas.draw(kind == EmrPolylineTo ? polyPath(from, false) : bezierPath(from), false, true, true);
        s.position = points->last();
        break;
    }
    default: break;
    }
    return m_budget.inTime();
}

// Draws several figures from one record: the number of figures, the total of points, one count per
// figure, then the points together. With two figures the counts are at P + 24 and P + 28 and the
// points start at P + 32.
bool EmfPlayback::polyPoly(quint32 type, RecordReader &r)
{
    const bool small = type == EmrPolyPolyline16 || type == EmrPolyPolygon16;
    const bool closed = type == EmrPolyPolygon || type == EmrPolyPolygon16;
    const quint32 polygons = r.u32(P + 16);
    const quint32 total = r.u32(P + 20);
    // This also bounds the loop below, since the record must hold four bytes for each figure it
    // claims.
    if (!r.need(P + 24, qint64(polygons) * 4))
        return false;
    const auto points = readPoints(r, P + 24 + qint64(polygons) * 4, total, small);
    if (!points)
        return false;
    QPainterPath path;
    qint64 used = 0;
    for (qint64 i = 0; i < polygons; ++i) {
        const qint64 count = r.u32(P + 24 + 4 * i);
        // Compares with what is left, because mid() would quietly shorten a figure that runs past
        // the end. Points left over after the last figure are ignored.
        if (count > qint64(total) - used)
            return false;
        path.addPath(polyPath(points->mid(used, count), closed));
        used += count;
    }
    // The figures are drawn as one path so that the fill rule applies across them; an inner
    // polygon can then cut a hole in an outer one.
    m_canvas.draw(path, closed, true);
    return m_budget.inTime();
}

// Draws a mix of moves, lines and curves. The points are followed by one type byte each: 6 moves,
// 4 starts a curve, other values draw a line, and bit 0 closes the figure.
bool EmfPlayback::polyDraw(quint32 type, RecordReader &r)
{
    const bool small = type == EmrPolyDraw16;
    const quint32 count = r.u32(P + 16);
    const auto points = readPoints(r, P + 20, count, small);
    const qint64 typesAt = P + 20 + qint64(count) * (small ? 4 : 8);
    if (!points || !r.need(typesAt, count))
        return false;
    DcState &s = m_dc.state();
    QPainterPath path;
    path.moveTo(s.position);
    for (qint64 i = 0; i < count; ++i) {
        const quint8 kind = r.u8(typesAt + i);
        const QPointF &p = (*points)[i];
        if ((kind & 0x06) == 0x06) {
            path.moveTo(p);
        } else if ((kind & 0x06) == 0x04 && i + 2 < count) {
            path.cubicTo(p, (*points)[i + 1], (*points)[i + 2]);
            i += 2;
        } else {
            path.lineTo(p);
        }
        // The byte is read again because i may have moved to the curve's last point, which is
        // where the close bit counts: types 4, 4, 5 give one curve and then close it.
        if (r.u8(typesAt + i) & 0x01)
            path.closeSubpath();
    }
    if (!points->isEmpty())
        s.position = points->last();
    m_canvas.draw(path, false, true, true);
    return m_budget.inTime();
}

bool EmfPlayback::arc(RecordReader &r, ArcKind kind, bool lineTo)
{
    const QRectF box = rectAt(r, P);
    const QPointF start = pointAt(r, P + 16), end = pointAt(r, P + 24);
    if (!r.ok())
        return false;
    DcState &s = m_dc.state();
    QPainterPath path = arcPath(box, start, end, kind, s.clockwiseArcs);
    if (lineTo && !path.isEmpty()) {
        QPainterPath joined;
        joined.moveTo(s.position);
        // connectPath() adds the straight line from the current position to the arc's start, which
        // is what sets EmrArcTo apart from EmrArc.
        joined.connectPath(path);
        path = joined;
        s.position = path.currentPosition();
    }
    // Chords and pies enclose an area and are filled; a plain arc is only stroked.
    m_canvas.draw(path, kind != ArcKind::Arc, true, lineTo);
    return true;
}

bool EmfPlayback::angleArc(RecordReader &r)
{
    const QPointF center = pointAt(r, P);
    const double radius = r.u32(P + 8);
    const double start = r.f32(P + 12), sweep = r.f32(P + 16);
    if (!r.ok() || !std::isfinite(start) || !std::isfinite(sweep))
        return false;
    DcState &s = m_dc.state();
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.moveTo(s.position);
    // arcTo() itself adds the line from the current position to the arc's start. The angles are
    // brought into range first: a start of 450 becomes 90, and a sweep of 720 becomes 360.
    path.arcTo(box, std::fmod(start, 360.0), std::clamp(sweep, -360.0, 360.0));
    s.position = path.currentPosition();
    m_canvas.draw(path, false, true, true);
    return true;
}

bool EmfPlayback::modifyWorld(RecordReader &r)
{
    const auto xform = transformAt(r, P);
    const quint32 mode = r.u32(P + 24);
    if (!r.ok())
        return false;
    const QTransform &world = m_dc.state().world;
    switch (mode) {
    case 1: m_dc.setWorld(QTransform()); break;
    // Qt applies the left factor first. With a world that doubles and a matrix that moves by 10,
    // mode 2 takes x = 0 to 20, while mode 3 takes it to 10.
    case 2: if (xform) m_dc.setWorld(*xform * world); break;
    case 3: if (xform) m_dc.setWorld(world * *xform); break;
    case 4: if (xform) m_dc.setWorld(*xform); break;
    default: break;
    }
    return true;
}

// Combines the clip with a list of rectangles. The data is a header that states its own size and
// the rectangle count, followed by 16 bytes per rectangle.
bool EmfPlayback::selectClipRegion(RecordReader &r)
{
    const qint64 dataSize = r.u32(P);
    const int mode = int(r.u32(P + 4));
    if (!r.ok())
        return false;
    // Without region data, mode 5 (copy) removes the clip; other modes have nothing to combine
    // with and are ignored.
    if (dataSize == 0) {
        if (mode == 5)
            m_dc.resetClip();
        return true;
    }
    RecordReader data = r.sub(P + 8, dataSize);
    const qint64 headerSize = data.u32(0);
    const qint64 count = data.u32(8);
    // Testing the full list here bounds the loop below by the bytes in the record.
    if (!r.ok() || !data.ok() || headerSize < 32 || !data.need(headerSize, count * 16))
        return false;
    // Region rectangles are in device pixels.
    const QRectF picture(QPointF(0, 0), QSizeF(m_dc.imageSize()));
    QList<QRectF> rects;
    for (qint64 i = 0; i < count; ++i) {
        const QRectF image = m_dc.deviceToImage().mapRect(rectAt(data, headerSize + 16 * i)).intersected(picture);
        // Rectangles outside the picture are dropped. If none remain, the empty region is still
        // combined, so the clip can end up empty.
        if (!image.isEmpty())
            rects.append(image);
    }
    const QRegion region = regionFromRects(rects, m_dc.imageSize());
    m_dc.combineClip(region, mode);
    return true;
}

bool EmfPlayback::extTextOut(RecordReader &r, bool wide)
{
    const qint64 t = P + 28; // the EMRTEXT
    const QPointF reference = pointAt(r, t);
    const qint64 count = r.u32(t + 8);
    const qint64 stringAt = r.u32(t + 12);
    const quint32 options = r.u32(t + 16);
    constexpr quint32 NoRect = 0x100;
    const QRectF rect = (options & NoRect) ? QRectF() : rectAt(r, t + 20);
    // Without a rectangle the offset of the advances follows the options directly, so it moves
    // from t + 20 to where t + 36 would otherwise be. It counts from the record's start, as the
    // string's offset does.
    const qint64 dxAt = r.u32((options & NoRect) ? t + 20 : t + 36);
    // Fetched for wide text as well, so that the string's range is tested before count is used for
    // anything else.
    const QByteArrayView bytes = r.bytes(stringAt, count * (wide ? 2 : 1));
    const QString text = wide && r.ok() ? wideString(r, stringAt, count) : QString();
    if (!r.ok())
        return false;
    QList<double> advances;
    // With TextPdy the advances come in pairs of x and y, 8 bytes apart, and the x part is the one
    // read.
    const qint64 step = (options & TextPdy) ? 8 : 4;
    // Advances are optional: if they are absent or do not fit in the record, the list stays empty
    // and the text is still drawn.
    if (dxAt != 0 && r.has(dxAt, count * step)) {
        advances.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            advances.append(r.i32(dxAt + i * step));
    }
    const quint32 drawn = options & ~NoRect;
    if (wide) {
        m_canvas.drawText({reference, text, advances, drawn, rect});
    } else {
        // In a multi-byte character set several bytes can form one character, so the advances are
        // converted together with the text to keep the two in step.
        const DecodedText decoded = decodeWithAdvances(bytes, m_dc.state().font.charSet, advances);
        m_canvas.drawText({reference, decoded.text, decoded.advances, drawn, rect});
    }
    return true;
}

// A bitmap named by four fields from infoField on: the offsets and sizes of
// its header and of its bits, from the record's start.
std::optional<QImage> EmfPlayback::bitmapAt(RecordReader &r, qint64 infoField, quint32 usage, bool keepAlpha)
{
    const qint64 infoAt = r.u32(infoField), infoSize = r.u32(infoField + 4);
    const qint64 bitsAt = r.u32(infoField + 8), bitsSize = r.u32(infoField + 12);
    const QByteArrayView info = r.bytes(infoAt, infoSize);
    const QByteArrayView bits = r.bytes(bitsAt, bitsSize);
    if (!r.ok())
        return std::nullopt;
    return decodeDib({info, bits, usage, &m_dc.state().palette, keepAlpha});
}

// Serves three records that share their layout up to P + 92. A record without a bitmap fills the
// target by its raster operation; otherwise the source part is decoded and drawn into dest.
bool EmfPlayback::blit(quint32 type, RecordReader &r)
{
    const QRectF dest(r.i32(P + 16), r.i32(P + 20), r.i32(P + 24), r.i32(P + 28));
    const quint32 rop = r.u32(P + 32);
    const QPointF sourceAt = pointAt(r, P + 36);
    const quint32 usage = r.u32(P + 72);
    const qint64 infoSize = r.u32(P + 80);
    const bool stretch = type != EmrBitBlt;
    // EmrBitBlt has no source size fields and copies one to one, so the target's size is used.
    const QSizeF sourceSize = stretch ? QSizeF(r.i32(P + 92), r.i32(P + 96)) : dest.size();
    if (!r.ok())
        return false;
    if (infoSize == 0) {
        m_canvas.fillRect(dest, rop);
        return true;
    }
    // For EmrAlphaBlend this field is a blend function, whose top byte tells whether the pixels
    // have their own alpha: 0x01FF0000 >> 24 is 1, so alpha is kept. It is no raster operation,
    // hence the fixed code passed below.
    const bool alpha = type == EmrAlphaBlend && ((rop >> 24) & 0x01);
    return drawDecodedDib(bitmapAt(r, P + 76, usage, alpha), QRectF(sourceAt, sourceSize), dest,
                          type == EmrAlphaBlend ? 0x00CC0020 : rop);
}

bool EmfPlayback::stretchDiBits(RecordReader &r, bool stretch)
{
    const QPointF destAt = pointAt(r, P + 16);
    const QRectF source(r.i32(P + 24), r.i32(P + 28), r.i32(P + 32), r.i32(P + 36));
    const quint32 usage = r.u32(P + 56);
    // The two records agree up to P + 56. After that EmrSetDiBitsToDevice has scan line numbers in
    // place of an operation and a target size, so it gets a fixed operation and draws at the
    // source's size.
    const quint32 rop = stretch ? r.u32(P + 60) : 0x00CC0020;
    const QSizeF destSize = stretch ? QSizeF(r.i32(P + 64), r.i32(P + 68)) : source.size();
    if (!r.ok())
        return false;
    return drawDecodedDib(bitmapAt(r, P + 40, usage, false), source, QRectF(destAt, destSize), rop);
}

} // namespace

bool looksLikeEmf(QByteArrayView bytes)
{
    RecordReader r(bytes);
    // ok() comes last so that it covers both reads, and input too short to hold the signature is
    // refused.
    return r.u32(0) == EmrHeader && r.u32(40) == EmfSignature && r.ok();
}

std::optional<QImage> playEmf(QByteArrayView bytes, std::stop_token stop)
{
    RecordReader file(bytes);
    const auto layout = readLayout(file);
    // The frame's sides are divisors in the scale below, so an empty frame cannot be drawn.
    if (!layout || layout->frameDevice.width() <= 0 || layout->frameDevice.height() <= 0)
        return std::nullopt;
    auto image = blankPicture(layout->natural);
    if (!image)
        return std::nullopt;
    const QSize size = image->size();
    const QRectF &frame = layout->frameDevice;
    // Moves the frame's corner to the origin, then scales to the size the image really has. With a
    // frame at x = 100, 800 wide, and an image 400 wide, device x = 500 becomes 400 and then 200.
    const QTransform deviceToImage = QTransform::fromTranslate(-frame.x(), -frame.y())
        * QTransform::fromScale(size.width() / frame.width(), size.height() / frame.height());
    DeviceContext dc(size, layout->pixelsPerMm, deviceToImage);
    {
        // The block ends the playback object's life before the image is returned.
        EmfPlayback playback(*image, dc, layout->handles, std::move(stop));
        if (!playback.play(file, layout->firstRecord))
            return std::nullopt;
    }
    return image;
}

} // namespace metafile
