/*
 * Plays a WMF file onto an image. playWmf reads the header into a Layout, makes a blank picture of
 * that size, maps the file's window onto it and lets WmfPlayback step through the records. Each
 * record becomes a RecordReader of its own for playRecord, which changes the device context, fills
 * the object table or draws on the canvas. A handler's false, a read outside the record or a spent
 * budget ends playback without a picture. Many records store a call's arguments last first, hence
 * the descending offsets.
 */
#include "viewer/metafile/WmfPlayer.h"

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

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr qint64 PlaceableSize = 22;
constexpr qint64 HeaderSize = 18;

enum Function : quint16 {
    MetaEof = 0x0000, MetaSaveDc = 0x001E, MetaCreatePalette = 0x00F7, MetaSetBkMode = 0x0102,
    MetaSetMapMode = 0x0103, MetaSetRop2 = 0x0104, MetaSetPolyFillMode = 0x0106, MetaRestoreDc = 0x0127,
    MetaSelectObject = 0x012D, MetaSetTextAlign = 0x012E, MetaDibCreatePatternBrush = 0x0142,
    MetaDeleteObject = 0x01F0, MetaCreatePatternBrush = 0x01F9, MetaSetBkColor = 0x0201,
    MetaSetTextColor = 0x0209, MetaSetWindowOrg = 0x020B, MetaSetWindowExt = 0x020C,
    MetaSetViewportOrg = 0x020D, MetaSetViewportExt = 0x020E, MetaOffsetWindowOrg = 0x020F,
    MetaOffsetViewportOrg = 0x0211, MetaLineTo = 0x0213, MetaMoveTo = 0x0214, MetaOffsetClipRgn = 0x0220,
    MetaSelectPalette = 0x0234, MetaCreatePenIndirect = 0x02FA, MetaCreateFontIndirect = 0x02FB,
    MetaCreateBrushIndirect = 0x02FC, MetaCreateBitmapIndirect = 0x02FD, MetaPolygon = 0x0324,
    MetaPolyline = 0x0325, MetaScaleWindowExt = 0x0410, MetaScaleViewportExt = 0x0412,
    MetaExcludeClipRect = 0x0415, MetaIntersectClipRect = 0x0416, MetaEllipse = 0x0418,
    MetaRectangle = 0x041B, MetaSetPixel = 0x041F, MetaTextOut = 0x0521, MetaPolyPolygon = 0x0538,
    MetaRoundRect = 0x061C, MetaPatBlt = 0x061D, MetaCreateBitmap = 0x06FE, MetaCreateRegion = 0x06FF,
    MetaArc = 0x0817, MetaPie = 0x081A, MetaChord = 0x0830, MetaBitBlt = 0x0922, MetaDibBitBlt = 0x0940,
    MetaExtTextOut = 0x0A32, MetaStretchBlt = 0x0B23, MetaDibStretchBlt = 0x0B41, MetaSetDibToDev = 0x0D33,
    MetaStretchDib = 0x0F43,
};

// What has to be known before the first record plays. The window extent keeps its sign, so a
// flipped axis stays flipped, while the natural size is made of absolute values.
struct Layout {
    qint64 firstRecord = 0;
    quint16 objects = 0;
    QPointF windowOrg;
    QPointF windowExt;
    QSizeF natural; // screen pixels
};

// The y coordinate is stored before x. Points inside polygon records are the other way round and
// go through readPoints.
QPointF pointYX(RecordReader &r, qint64 offset)
{
    return QPointF(r.i16(offset + 2), r.i16(offset));
}

// Four fields in the order bottom, right, top, left.
QRectF rectBRTL(RecordReader &r, qint64 offset)
{
    const double bottom = r.i16(offset), right = r.i16(offset + 2);
    const double top = r.i16(offset + 4), left = r.i16(offset + 6);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::optional<QList<QPointF>> readPoints(RecordReader &r, qint64 offset, qint64 count)
{
    // Checked before the reserve, so that a false count fails the record without allocating for
    // points that are not there.
    if (!r.need(offset, count * 4))
        return std::nullopt;
    QList<QPointF> points;
    points.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        points.append(QPointF(r.i16(offset + 4 * i), r.i16(offset + 4 * i + 2)));
    return points;
}

// The window the records set before they draw, for files without the
// placeable header.
std::optional<QPointF> scanWindow(RecordReader &file, qint64 offset, QPointF &org)
{
    std::optional<QPointF> ext;
    // has is used here because it does not mark the reader failed; the same reader plays the
    // records afterwards.
    while (file.has(offset, 6)) {
        // Sizes count 16-bit words. The product is taken in 64 bits, so a large value cannot wrap
        // around.
        const qint64 size = qint64(file.u32(offset)) * 2;
        const quint16 function = file.u16(offset + 4);
        // A size below the six header bytes would include zero, with which the scan would never
        // move on.
        if (size < 6 || !file.has(offset, size) || function == MetaEof)
            break;
        // Ten bytes are the record header and two 16-bit fields; in a shorter record the fields
        // would be read from the one after it. Only the first extent counts.
        if (function == MetaSetWindowExt && !ext && size >= 10)
            ext = pointYX(file, offset + 6);
        else if (function == MetaSetWindowOrg && size >= 10)
            org = pointYX(file, offset + 6);
        offset += size;
    }
    return ext;
}

// Reads the optional placeable header and then the standard one. The fields are read without
// checks in between, as a read past the end gives 0 and ok() is asked once for all of them.
std::optional<Layout> readLayout(RecordReader &file)
{
    Layout layout;
    qint64 header = 0;
    if (file.u32(0) == PlaceableKey) {
        const double left = file.i16(6), top = file.i16(8), right = file.i16(10), bottom = file.i16(12);
        // Logical units per inch, used as a divisor below, so 0 has to be replaced.
        double inch = file.u16(14);
        if (inch == 0)
            inch = 1440;
        layout.windowOrg = QPointF(left, top);
        layout.windowExt = QPointF(right - left, bottom - top);
        // A box 2000 units wide at 1000 units per inch is two inches, or 192 pixels.
        layout.natural = QSizeF(std::abs(right - left) / inch * ScreenDpi, std::abs(bottom - top) / inch * ScreenDpi);
        header = PlaceableSize;
    }
    const quint16 type = file.u16(header);
    const quint16 headerWords = file.u16(header + 2);
    layout.objects = file.u16(header + 10);
    // The header gives its own length in words: 9 words are the 18 bytes of HeaderSize.
    if (!file.ok() || (type != 1 && type != 2) || headerWords != 9)
        return std::nullopt;
    layout.firstRecord = header + HeaderSize;
    // Without the placeable header there is no physical size, so one logical unit of the first
    // window extent counts as one pixel: an extent of 800 by -600 gives 800 by 600.
    if (header == 0) {
        QPointF org;
        const auto ext = scanWindow(file, layout.firstRecord, org);
        if (!ext)
            return std::nullopt;
        layout.windowOrg = org;
        layout.windowExt = *ext;
        layout.natural = QSizeF(std::abs(ext->x()), std::abs(ext->y()));
    }
    // A window without width or height cannot be mapped onto a picture.
    if (layout.windowExt.x() == 0 || layout.windowExt.y() == 0)
        return std::nullopt;
    return layout;
}

// Runs the records in file order against the state held by Playback. Handlers return false for a
// damaged record or one over a limit, and a record that is merely not drawn counts as a success.
// Order matters, since drawing uses whatever objects, colours and mapping the earlier records
// left.
class WmfPlayback : private Playback {
public:
    WmfPlayback(QImage &image, DeviceContext &dc, quint16 objects, std::stop_token stop)
        : Playback(image, dc, objects, std::move(stop))
    {
    }

    // false when the file is damaged or costs more than a picture may.
    bool play(RecordReader &file, qint64 offset);

private:
    bool playRecord(quint16 function, RecordReader &r);
    bool createObject(GdiObject object);
    bool selectObject(quint16 index);
    bool deleteObject(quint16 index);
    bool createPen(RecordReader &r);
    bool createBrush(RecordReader &r);
    bool createFont(RecordReader &r);
    bool createPalette(RecordReader &r);
    bool createDibPatternBrush(RecordReader &r);
    bool createPatternBrush(RecordReader &r);
    bool polygon(RecordReader &r, bool closed);
    bool polyPolygon(RecordReader &r);
    bool arc(RecordReader &r, ArcKind kind);
    bool textOut(RecordReader &r);
    bool extTextOut(RecordReader &r);
    void text(QByteArrayView bytes, QPointF at, const QList<double> &byteAdvances, quint32 options, QRectF rect);
    bool stretchDib(RecordReader &r);
    bool blit(RecordReader &r, bool stretch, bool dib);
    bool setDibToDevice(RecordReader &r);
    bool drawDib(QByteArrayView dib, quint32 usage, QRectF source, QRectF dest, quint32 rop);
};

bool WmfPlayback::play(RecordReader &file, qint64 offset)
{
    while (true) {
        // A file that ends before its end record fails here, as does one that has used up its
        // records or time.
        if (!file.has(offset, 6) || !m_budget.spend())
            return false;
        const qint64 size = qint64(file.u32(offset)) * 2;
        const quint16 function = file.u16(offset + 4);
        // The end record is recognised before its size is looked at, so a wrong size there does no
        // harm.
        if (function == MetaEof)
            return true;
        if (size < 6 || !file.has(offset, size))
            return false;
        // The six bytes of size and function are cut off, so offsets in the handlers start at the
        // first parameter, and a read cannot stray into the next record.
        RecordReader record = file.sub(offset + 6, size - 6);
        // Handlers may return true after a read that failed; ok() catches that here, which lets
        // the one-line cases in playRecord go without checks.
        if (!playRecord(function, record) || !record.ok() || m_canvas.exhausted())
            return false;
        offset += size;
    }
}

bool WmfPlayback::playRecord(quint16 function, RecordReader &r)
{
    // Fetched anew for each record; the save and restore cases do not touch it.
    DcState &s = m_dc.state();
    switch (function) {
    case MetaSaveDc: return m_dc.save();
    case MetaRestoreDc: m_dc.restore(r.i16(0)); return true;
    case MetaSetBkMode: s.opaqueBackground = r.u16(0) == 2; return true;
    case MetaSetMapMode: m_dc.setMapMode(r.u16(0)); return true;
    case MetaSetRop2: s.rop2 = r.u16(0); return true;
    case MetaSetPolyFillMode: s.windingFill = r.u16(0) == 2; return true;
    case MetaSetTextAlign: s.textAlign = r.u16(0); return true;
    case MetaSetBkColor: s.backgroundColor = colorFromRef(r.u32(0)); return true;
    case MetaSetTextColor: s.textColor = colorFromRef(r.u32(0)); return true;
    case MetaSetWindowOrg: m_dc.setWindowOrg(pointYX(r, 0)); return true;
    case MetaSetWindowExt: m_dc.setWindowExt(pointYX(r, 0)); return true;
    case MetaSetViewportOrg: m_dc.setViewportOrg(pointYX(r, 0)); return true;
    case MetaSetViewportExt: m_dc.setViewportExt(pointYX(r, 0)); return true;
    // An offset is added to the origin in force, so it depends on the records before it.
    case MetaOffsetWindowOrg: m_dc.setWindowOrg(s.windowOrg + pointYX(r, 0)); return true;
    case MetaOffsetViewportOrg: m_dc.setViewportOrg(s.viewportOrg + pointYX(r, 0)); return true;
    case MetaScaleWindowExt:
        // Passed from the last field to the first, which restores the order of the GDI call's
        // arguments.
        m_dc.scaleWindowExt(r.i16(6), r.i16(4), r.i16(2), r.i16(0));
        return true;
    case MetaScaleViewportExt:
        m_dc.scaleViewportExt(r.i16(6), r.i16(4), r.i16(2), r.i16(0));
        return true;
    case MetaSelectObject: return selectObject(r.u16(0));
    case MetaDeleteObject: return deleteObject(r.u16(0));
    // Palettes share the object table with pens, brushes and fonts, so the same lookup serves.
    case MetaSelectPalette: return selectObject(r.u16(0));
    case MetaCreatePenIndirect: return createPen(r);
    case MetaCreateBrushIndirect: return createBrush(r);
    case MetaCreateFontIndirect: return createFont(r);
    case MetaCreatePalette: return createPalette(r);
    case MetaDibCreatePatternBrush: return createDibPatternBrush(r);
    case MetaCreatePatternBrush: return createPatternBrush(r);
    case MetaCreateRegion: case MetaCreateBitmap: case MetaCreateBitmapIndirect:
        // These objects are not drawn with but still have to fill a slot: later records select by
        // number, and a skipped creation would shift the numbers of everything after it.
        return createObject(OtherObject{});
    case MetaMoveTo: m_canvas.moveTo(pointYX(r, 0)); return true;
    case MetaLineTo: {
        const QPointF to = pointYX(r, 0);
        // The line starts at the current position, so it is drawn before the position moves on. A
        // short record would yield a false end point and is not drawn.
        if (r.ok())
            m_canvas.draw(polyPath({s.position, to}, false), false, true, true);
        s.position = to;
        return true;
    }
    case MetaRectangle: m_canvas.draw(rectanglePath(rectBRTL(r, 0)), true, true); return true;
    case MetaEllipse: m_canvas.draw(ellipsePath(rectBRTL(r, 0)), true, true); return true;
    case MetaRoundRect: {
        // The corner's height comes before its width, and the box follows at offset 4.
        const QSizeF corner(r.i16(2), r.i16(0));
        m_canvas.draw(roundRectPath(rectBRTL(r, 4), corner), true, true);
        return true;
    }
    case MetaArc: return arc(r, ArcKind::Arc);
    case MetaPie: return arc(r, ArcKind::Pie);
    case MetaChord: return arc(r, ArcKind::Chord);
    case MetaPolygon: return polygon(r, true);
    case MetaPolyline: return polygon(r, false);
    case MetaPolyPolygon: return polyPolygon(r);
    // The colour takes the first four bytes and the point comes after it.
    case MetaSetPixel: m_canvas.setPixel(pointYX(r, 4), colorFromRef(r.u32(0))); return true;
    case MetaIntersectClipRect: m_dc.intersectClip(rectBRTL(r, 0)); return true;
    case MetaExcludeClipRect: m_dc.excludeClip(rectBRTL(r, 0)); return true;
    case MetaOffsetClipRgn: m_dc.offsetClip(pointYX(r, 0)); return true;
    case MetaTextOut: return textOut(r);
    case MetaExtTextOut: return extTextOut(r);
    case MetaPatBlt: {
        const quint32 rop = r.u32(0);
        // Height, width, y and x follow the operation in that order, so the rectangle is read from
        // the back.
        const QRectF dest(r.i16(10), r.i16(8), r.i16(6), r.i16(4));
        m_canvas.fillRect(dest, rop);
        return true;
    }
    case MetaStretchDib: return stretchDib(r);
    case MetaDibStretchBlt: return blit(r, true, true);
    case MetaDibBitBlt: return blit(r, false, true);
    case MetaStretchBlt: return blit(r, true, false);
    case MetaBitBlt: return blit(r, false, false);
    case MetaSetDibToDev: return setDibToDevice(r);
    // Returning true lets play step over the record by its size, so an unsupported function does
    // not cost the whole picture.
    default: return true; // a record we do not draw
    }
}

bool WmfPlayback::createObject(GdiObject object)
{
    // A full table makes GDI fail the creation; the file plays on.
    m_objects.addToFreeSlot(std::move(object));
    // The limit is on what the table holds now, so a file may create many patterns as long as it
    // deletes them in between.
    return m_objects.patternPixels() <= MaxPatternPixels;
}

// An index outside the table means a damaged file, but an empty slot only leaves the current
// selection as it is. That can happen when a full table turned an object away.
bool WmfPlayback::selectObject(quint16 index)
{
    if (!m_objects.inRange(index))
        return false;
    if (const GdiObject *object = m_objects.find(index))
        m_dc.select(*object);
    return true;
}

bool WmfPlayback::deleteObject(quint16 index)
{
    if (!m_objects.inRange(index))
        return false;
    // The freed slot is the next one used if it is the lowest, which is what the numbers in later
    // records rely on.
    m_objects.remove(index);
    return true;
}

bool WmfPlayback::createPen(RecordReader &r)
{
    LogPen pen;
    pen.style = r.u16(0);
    // The width is a point of which only x counts; the y at offset 4 is passed over, and the
    // colour follows at 6.
    pen.width = std::abs(r.i16(2));
    pen.color = colorFromRef(r.u32(6));
    return r.ok() && createObject(pen);
}

bool WmfPlayback::createBrush(RecordReader &r)
{
    LogBrush brush;
    brush.style = r.u16(0);
    brush.color = colorFromRef(r.u32(2));
    brush.hatch = r.u16(6);
    return r.ok() && createObject(brush);
}

bool WmfPlayback::createFont(RecordReader &r)
{
    LogFont font;
    font.height = r.i16(0);
    font.width = r.i16(2);
    font.escapement = r.i16(4);
    font.weight = r.i16(8);
    font.italic = r.u8(10);
    font.underline = r.u8(11);
    font.strikeOut = r.u8(12);
    font.charSet = r.u8(13);
    font.pitchAndFamily = r.u8(17);
    // Passing this means at least 18 bytes are there, so the name's length below is from 0 to 32
    // and lies inside the record.
    if (!r.ok())
        return false;
    // A record may end before the full 32 bytes of the name. The charset has to be read first, as
    // it decides how the name is decoded.
    font.faceName = decodeFaceName(r.bytes(18, std::clamp<qint64>(r.size() - 18, 0, 32)), font.charSet);
    return createObject(font);
}

bool WmfPlayback::createPalette(RecordReader &r)
{
    const quint16 count = r.u16(2);
    // The whole table is checked before the list grows: 256 entries need 1028 bytes, the first
    // four being version and count.
    if (!r.need(4, qint64(count) * 4))
        return false;
    Palette palette;
    // Entries are red, green, blue and a flags byte, which is left out.
    for (qint64 i = 0; i < count; ++i)
        palette.entries.append(qRgb(r.u8(4 + 4 * i), r.u8(5 + 4 * i), r.u8(6 + 4 * i)));
    return createObject(palette);
}

bool WmfPlayback::createDibPatternBrush(RecordReader &r)
{
    const quint16 usage = r.u16(2);
    // A DIB may give palette indices instead of colours, so the palette selected at creation goes
    // along.
    const auto pattern = decodePackedDib(r.bytes(4, r.size() - 4), usage, &m_dc.state().palette);
    if (!r.ok() || !pattern)
        return false;
    LogBrush brush;
    brush.style = BrushDibPatternPt;
    brush.pattern = *pattern;
    return createObject(brush);
}

bool WmfPlayback::createPatternBrush(RecordReader &r)
{
    // A Bitmap16 header with its unused bits pointer, 18 reserved bytes, then the bits.
    const auto pattern = decodeBitmap16(r.bytes(0, 14), r.bytes(32, r.size() - 32), Qt::black, Qt::white);
    if (!r.ok() || !pattern)
        return false;
    LogBrush brush;
    brush.style = BrushPattern;
    brush.pattern = *pattern;
    // Byte 9 of the header is the bits per pixel. The black and white used for decoding are
    // placeholders for such a pattern, which takes its colours when it is drawn with.
    brush.monochrome = r.u8(9) == 1;
    return createObject(brush);
}

bool WmfPlayback::polygon(RecordReader &r, bool closed)
{
    const auto points = readPoints(r, 2, r.u16(0));
    if (!points)
        return false;
    // The one flag serves twice: a polygon is closed and filled, a polyline is neither.
    m_canvas.draw(polyPath(*points, closed), closed, true);
    return true;
}

// All the point counts come first and then all the points in one run. With polygons of 3 and 4
// points, the points start at offset 6 and the second polygon's at 18.
bool WmfPlayback::polyPolygon(RecordReader &r)
{
    const quint16 polygons = r.u16(0);
    if (!r.need(2, qint64(polygons) * 2))
        return false;
    qint64 offset = 2 + qint64(polygons) * 2;
    QPainterPath path;
    for (qint64 i = 0; i < polygons; ++i) {
        const quint16 count = r.u16(2 + 2 * i);
        const auto points = readPoints(r, offset, count);
        if (!points)
            return false;
        // Gathered in one path and drawn once, so that the fill mode works across the polygons and
        // an inner one can cut a hole.
        path.addPath(polyPath(*points, true));
        offset += qint64(count) * 4;
    }
    m_canvas.draw(path, true, true);
    return true;
}

bool WmfPlayback::arc(RecordReader &r, ArcKind kind)
{
    // The end point is stored before the start point; swapping them would draw the rest of the
    // ellipse instead.
    const QPointF end = pointYX(r, 0), start = pointYX(r, 4);
    const QRectF box = rectBRTL(r, 8);
    if (!r.ok())
        return false;
    // An open arc has no inside and is only stroked, while pies and chords are filled too.
    m_canvas.draw(arcPath(box, start, end, kind, m_dc.state().clockwiseArcs), kind != ArcKind::Arc, true);
    return true;
}

void WmfPlayback::text(QByteArrayView bytes, QPointF at, const QList<double> &byteAdvances, quint32 options,
                       QRectF rect)
{
    // The selected font's charset decides how the bytes are read, so the font record must have
    // been played before the text.
    const DecodedText decoded = decodeWithAdvances(bytes, m_dc.state().font.charSet, byteAdvances);
    m_canvas.drawText({at, decoded.text, decoded.advances, options, rect});
}

bool WmfPlayback::textOut(RecordReader &r)
{
    const quint16 count = r.u16(0);
    // The string is padded to an even length: 5 characters take 6 bytes, which puts the point at
    // offset 8.
    const qint64 padded = (qint64(count) + 1) & ~qint64(1);
    const QByteArrayView bytes = r.bytes(2, count);
    const QPointF at = pointYX(r, 2 + padded);
    if (!r.ok())
        return false;
    text(bytes, at, {}, 0, {});
    return true;
}

bool WmfPlayback::extTextOut(RecordReader &r)
{
    const QPointF at = pointYX(r, 0);
    const quint16 count = r.u16(4);
    const quint16 options = r.u16(6);
    qint64 offset = 8;
    QRectF rect;
    // The rectangle is in the record only if one of these options is set; otherwise the string
    // starts at offset 8.
    if (options & (TextOpaque | TextClipped)) {
        // Unlike the other boxes, this one is stored as left, top, right, bottom.
        rect = QRectF(QPointF(r.i16(8), r.i16(10)), QPointF(r.i16(12), r.i16(14)));
        offset += 8;
    }
    const QByteArrayView bytes = r.bytes(offset, count);
    offset += (qint64(count) + 1) & ~qint64(1);
    QList<double> advances;
    // The advances are optional, so has is asked and not need, which would fail the record. With a
    // rectangle and 3 bytes of text, the string is at 16 and the advances at 20, 6 bytes long.
    if (r.has(offset, qint64(count) * 2)) {
        for (qint64 i = 0; i < count; ++i)
            advances.append(r.i16(offset + 2 * i));
    }
    if (!r.ok())
        return false;
    text(bytes, at, advances, options, rect);
    return true;
}

bool WmfPlayback::drawDib(QByteArrayView dib, quint32 usage, QRectF source, QRectF dest, quint32 rop)
{
    return drawDecodedDib(decodePackedDib(dib, usage, &m_dc.state().palette), source, dest, rop);
}

bool WmfPlayback::stretchDib(RecordReader &r)
{
    const quint32 rop = r.u32(0);
    const quint16 usage = r.u16(4);
    // Both rectangles are stored as height, width, y, x, the source before the destination, and
    // the DIB follows at offset 22.
    const QRectF source(r.i16(12), r.i16(10), r.i16(8), r.i16(6));
    const QRectF dest(r.i16(20), r.i16(18), r.i16(16), r.i16(14));
    if (!r.ok())
        return false;
    return drawDib(r.bytes(22, r.size() - 22), usage, source, dest, rop);
}

bool WmfPlayback::setDibToDevice(RecordReader &r)
{
    const quint16 usage = r.u16(0);
    const QRectF source(r.i16(8), r.i16(6), r.i16(12), r.i16(10));
    // Width and height are the same fields as for the source, so the bitmap is not scaled.
    const QRectF dest(r.i16(16), r.i16(14), r.i16(12), r.i16(10));
    if (!r.ok())
        return false;
    // The record has no field for the raster operation, so a fixed one is passed.
    return drawDib(r.bytes(18, r.size() - 18), usage, source, dest, 0x00CC0020);
}

// The fields of the four blit records: BITBLT and DIBBITBLT give one size,
// the STRETCH ones two; without a bitmap a reserved field comes before the
// destination.
struct BlitFields {
    quint32 rop = 0;
    QRectF source;
    QRectF dest;
    bool noBitmap = false;
    qint64 bitmapAt = 0;
};

// Tells the form without a bitmap by its exact size: 22 bytes for the stretch records and 18 for
// the others. The fields alone do not show it, and a wrong answer would read the destination two
// bytes off.
BlitFields readBlitFields(RecordReader &r, bool stretch)
{
    BlitFields f;
    f.rop = r.u32(0);
    const qint64 fields = stretch ? 8 : 6; // 16-bit fields after the operation
    f.noBitmap = r.size() == 4 + (fields + 1) * 2;
    f.bitmapAt = 4 + fields * 2;
    // The destination follows the source fields, which are four for a stretch and two otherwise,
    // plus the reserved field if there is no bitmap.
    const qint64 d = (stretch ? 12 : 8) + (f.noBitmap ? 2 : 0);
    f.dest = QRectF(r.i16(d + 6), r.i16(d + 4), r.i16(d + 2), r.i16(d));
    if (stretch)
        f.source = QRectF(r.i16(10), r.i16(8), r.i16(6), r.i16(4));
    else
        f.source = QRectF(r.i16(6), r.i16(4), f.dest.width(), f.dest.height());
    return f;
}

// The DIB records carry a packed DIB; the others a device-dependent
// Bitmap16, rows top-down.
bool WmfPlayback::blit(RecordReader &r, bool stretch, bool dib)
{
    const BlitFields f = readBlitFields(r, stretch);
    if (!r.ok())
        return false;
    if (f.noBitmap) {
        // With no source the operation can only combine the brush and the picture, as in a PatBlt.
        m_canvas.fillRect(f.dest, f.rop);
        return true;
    }
    const qint64 at = f.bitmapAt;
    // drawDib counts source rows from the bottom, as a DIB stores them; the top-down Bitmap16
    // below goes to the canvas directly.
    if (dib)
        return drawDib(r.bytes(at, r.size() - at), DibRgbColors, f.source, f.dest, f.rop);
    const DcState &s = m_dc.state();
    // Here the header is 10 bytes with no bits pointer, unlike in a pattern brush record. A 1-bit
    // bitmap is drawn at once, so it gets the current text and background colours.
    const auto bitmap = decodeBitmap16(r.bytes(at, 10), r.bytes(at + 10, r.size() - at - 10), s.textColor,
                                       s.backgroundColor);
    if (!r.ok() || !bitmap)
        return false;
    m_canvas.drawBitmap(*bitmap, f.source, f.dest, f.rop);
    // One large bitmap can use up much of the time, so the clock is read again without waiting for
    // the next record.
    return m_budget.inTime();
}

} // namespace

// The placeable key is enough by itself; without it, the type and the header length of 9 words
// have to match. This is only a quick test, and readLayout still judges the header.
bool looksLikeWmf(QByteArrayView bytes)
{
    RecordReader r(bytes);
    if (r.u32(0) == PlaceableKey)
        return true;
    const quint16 type = r.u16(0);
    return r.ok() && (type == 1 || type == 2) && r.u16(2) == 9;
}

std::optional<QImage> playWmf(QByteArrayView bytes, std::stop_token stop)
{
    RecordReader file(bytes);
    const auto layout = readLayout(file);
    if (!layout)
        return std::nullopt;
    auto image = blankPicture(layout->natural);
    if (!image)
        return std::nullopt;
    const QSize size = image->size();
    // Below 1 when the picture was shrunk to fit the limits: a natural width of 8192 drawn 4096
    // wide gives 0.5, and so about 1.89 pixels per millimetre instead of 3.78.
    const double scale = size.width() / layout->natural.width();
    const double pixelsPerMm = ScreenDpi / 25.4 * scale;
    DeviceContext dc(size, QPointF(pixelsPerMm, pixelsPerMm), QTransform());
    // The picture is played as a viewer plays it: the window the file names
    // maps onto the whole picture.
    dc.setMapMode(MapAnisotropic);
    // GDI heeds window and viewport extents only in the scalable mapping modes, so the mode is set
    // before them.
    dc.setWindowOrg(layout->windowOrg);
    dc.setWindowExt(layout->windowExt);
    dc.setViewportExt(QPointF(size.width(), size.height()));
    {
        // The block ends the playback, and with it the canvas bound to the image, before the image
        // is returned. If play fails, what was drawn so far is dropped.
        WmfPlayback playback(*image, dc, layout->objects, std::move(stop));
        if (!playback.play(file, layout->firstRecord))
            return std::nullopt;
    }
    return image;
}

} // namespace metafile
