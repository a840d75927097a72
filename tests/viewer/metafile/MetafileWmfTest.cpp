// WMF playback on small files: mapping, the object table, the saved states,
// clipping, shapes, brushes and bitmaps. The picture is 100 × 100 pixels,
// one logical unit a pixel, unless a case says otherwise.
#include <gtest/gtest.h>

#include "viewer/metafile/MetafilePlayer.h"
#include "MetafileProbe.h"
#include "MetafileWriter.h"

using namespace metafile::test;

namespace {

enum Function : quint16 {
    SaveDc = 0x001E, SetBkMode = 0x0102, SetMapMode = 0x0103, SetPolyFillMode = 0x0106, RestoreDc = 0x0127,
    SelectObject = 0x012D, DibCreatePatternBrush = 0x0142, DeleteObject = 0x01F0, SetBkColor = 0x0201,
    SetTextColor = 0x0209, SetWindowExt = 0x020C, SetViewportOrg = 0x020D, SetViewportExt = 0x020E,
    CreatePen = 0x02FA, CreateBrush = 0x02FC, ExcludeClipRect = 0x0415, IntersectClipRect = 0x0416,
    Rectangle = 0x041B, PolyPolygon = 0x0538, Pie = 0x081A, Chord = 0x0830, BitBlt = 0x0922,
    DibBitBlt = 0x0940, DibStretchBlt = 0x0B41, SetDibToDev = 0x0D33, StretchDib = 0x0F43,
};

// Green is 0xC0, not 0xFF. The palette entry 0x0000C000 of the run-length bitmap further down
// spells out the same value, so the two must change together.
const QRgb Red = qRgb(0xFF, 0, 0), Blue = qRgb(0, 0, 0xFF), Green = qRgb(0, 0xC0, 0);

// The bytes run red, green, blue, zero. A DIB pixel starts with blue instead, so this can't serve
// to write bitmap data.
Fields colorRef(QRgb c)
{
    return Fields().u8(qRed(c)).u8(qGreen(c)).u8(qBlue(c)).u8(0);
}

// Style 0 is solid and ignores hatch; style 2 is hatched, with hatch 0 for horizontal lines.
Fields brush(QRgb c, int style = 0, int hatch = 0)
{
    return Fields().u16(style).bytes(colorRef(c).data()).u16(hatch);
}

// A null pen and a solid brush, selected as objects 0 and 1.
WmfWriter filling(QRgb c)
{
    WmfWriter w;
    // Pen style 5 draws no outline, so only the brush leaves pixels. Tests rely on the order of
    // creation here: with slots 0 and 1 taken, the next object they create gets slot 2.
    w.record(CreatePen, Fields().u16(5).u16(0).u16(0).bytes(colorRef(0).data())).record(SelectObject, {0});
    w.record(CreateBrush, brush(c)).record(SelectObject, {1});
    return w;
}

// RECTANGLE takes bottom, right, top, left.
WmfWriter &rect(WmfWriter &w, int l, int t, int r, int b, quint16 function = Rectangle)
{
    // The clip rectangle records take the same four words in the same order, hence the function
    // parameter.
    return w.record(function, {b, r, t, l});
}

// The untouched picture is transparent. Only full alpha counts as filled, so a partly covered edge
// pixel counts as empty.
bool filledAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 255;
}

TEST(MetafileWmfTest, MapModesPlaceTheShape)
{
    struct Case {
        const char *name;
        std::vector<std::pair<quint16, std::vector<int>>> setup;
        QRect shape;
        QPoint inside, outside;
    };
    // Extents and origins are given y first. Anisotropic: 200 units on 100 pixels halve the shape,
    // 40–80 becoming 20–40. Isotropic: x alone would scale by 1 and y by 0.5, and the smaller
    // serves both, so 100–160 becomes 50–80. Himetric: 1000 units are 10 mm, about 38 pixels,
    // going up from an origin moved to y = 100, so the shape covers rows 62 to 100.
    const Case cases[] = {
        {"text", {{SetMapMode, {1}}}, {10, 10, 20, 20}, {20, 20}, {50, 50}},
        {"anisotropic", {{SetMapMode, {8}}, {SetWindowExt, {200, 200}}, {SetViewportExt, {100, 100}}},
         {40, 40, 40, 40}, {30, 30}, {50, 50}},
        {"isotropic", {{SetMapMode, {7}}, {SetWindowExt, {200, 100}}, {SetViewportExt, {100, 100}}},
         {100, 100, 60, 60}, {65, 65}, {95, 30}},
        {"himetric, y up", {{SetMapMode, {3}}, {SetViewportOrg, {100, 0}}}, {0, 0, 1000, 1000}, {10, 90}, {10, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter w = filling(Red);
        for (const auto &[function, words] : c.setup) {
            Fields params;
            for (int word : words)
                params.u16(word);
            w.record(function, params);
        }
        // The edges are computed from the size because QRect's right() and bottom() are one less
        // than left + width and top + height.
        rect(w, c.shape.left(), c.shape.top(), c.shape.left() + c.shape.width(), c.shape.top() + c.shape.height());
        const auto picture = metafile::render(w.finish());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixel(c.inside), Red);
        EXPECT_FALSE(filledAt(*picture, c.outside.x(), c.outside.y()));
    }
}

// The picture w makes is of size, red at red and not filled at empty.
void expectPicture(const char *name, const WmfWriter &w, QSize size, QPoint red, QPoint empty)
{
    // The checks below report their place in this helper; the trace tells which picture failed.
    SCOPED_TRACE(name);
    const auto picture = metafile::render(w.finish());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), size);
    EXPECT_EQ(picture->pixel(red), Red);
    EXPECT_FALSE(filledAt(*picture, empty.x(), empty.y()));
}

TEST(MetafileWmfTest, PlaceableHeaderScalesAndPlainFilesTakeTheirWindow)
{
    WmfWriter scaled = filling(Red);
    // At 96 pixels an inch this makes 96 × 48 pixels. The rectangle starts at 720, half an inch,
    // so it fills columns 48 to 95: x = 70 is red and x = 20 stays empty.
    scaled.bbox = QRect(0, 0, 1440, 720);
    scaled.unitsPerInch = 1440; // one inch by half an inch
    rect(scaled, 720, 0, 1440, 720);
    expectPicture("placeable", scaled, QSize(96, 48), {70, 24}, {20, 24});

    WmfWriter plain = filling(Red);
    // With no placeable header there is no box to size the picture, so the window extent of 50 ×
    // 50 units has to give its 50 × 50 pixels.
    plain.placeable = false;
    plain.record(SetWindowExt, {50, 50});
    rect(plain, 0, 0, 25, 25);
    expectPicture("plain", plain, QSize(50, 50), {10, 10}, {40, 40});
}

TEST(MetafileWmfTest, RecordsItDoesNotKnowAreSkipped)
{
    WmfWriter w = filling(Red);
    w.record(0x0626, {15, 4, 0x4D46, 0x4743}); // an escape holding a comment
    w.record(0x0777, {1, 2, 3});
    // Drawn after both records, so a wrong step over either one would lose the rectangle.
    rect(w, 0, 0, 50, 50);
    const auto picture = metafile::render(w.finish());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(25, 25), Red);
}

TEST(MetafileWmfTest, RestoreDcBringsBackTheSavedBrush)
{
    struct Case {
        int level;
        QRgb drawn;
    };
    // A negative level counts back from the latest save, a positive one names a save from the
    // first. There is just one save, so -1 and 1 both reach it, while -5 and 3 name none and must
    // leave the red brush selected.
    const Case cases[] = {{-1, Blue}, {1, Blue}, {-5, Red}, {3, Red}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        WmfWriter w = filling(Blue);
        w.record(SaveDc, {}).record(CreateBrush, brush(Red)).record(SelectObject, {2});
        w.record(RestoreDc, {c.level});
        rect(w, 0, 0, 100, 100);
        const auto picture = metafile::render(w.finish());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixel(50, 50), c.drawn);
    }
}

TEST(MetafileWmfTest, ClipRectanglesAndTheirRestore)
{
    WmfWriter w = filling(Red);
    w.record(SaveDc, {});
    rect(w, 20, 20, 80, 80, IntersectClipRect);
    rect(w, 40, 40, 60, 60, ExcludeClipRect);
    // The clip leaves a ring: 20 to 80 without 40 to 60. Of this full-size rectangle, 30,30 is
    // painted, while 15,50 and 50,50 are cut away.
    rect(w, 0, 0, 100, 100);
    w.record(RestoreDc, {-1}).record(CreateBrush, brush(Blue)).record(SelectObject, {2});
    // These rows lie wholly outside the old clip, so blue appears only if the restore removed it.
    rect(w, 0, 0, 100, 10);
    const auto picture = metafile::render(w.finish());
    ASSERT_TRUE(picture);
    EXPECT_FALSE(filledAt(*picture, 15, 50));
    EXPECT_EQ(picture->pixel(30, 30), Red);
    EXPECT_FALSE(filledAt(*picture, 50, 50));
    EXPECT_EQ(picture->pixel(5, 5), Blue); // the clip ended with its state
}

TEST(MetafileWmfTest, ObjectsTakeTheLowestFreeSlotAndStaySelectedWhenDeleted)
{
    WmfWriter w = filling(Red);
    // Slots 0 pen, 1 red brush. Deleting the pen frees 0 for the next object.
    w.record(DeleteObject, {0}).record(CreateBrush, brush(Green)).record(SelectObject, {0});
    rect(w, 0, 0, 50, 100);
    // Green now holds slot 0 and red still holds 1, so blue gets slot 2. It is deleted while
    // selected, and the rectangle drawn next must still use it.
    w.record(CreateBrush, brush(Blue)).record(SelectObject, {2}).record(DeleteObject, {2});
    rect(w, 50, 0, 100, 100);
    const auto picture = metafile::render(w.finish());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(25, 50), Green);
    EXPECT_EQ(picture->pixel(75, 50), Blue);
}

TEST(MetafileWmfTest, PiesAndChordsFillTheirPart)
{
    struct Case {
        quint16 function;
        QPoint filled, empty;
    };
    // From the radial through 100,50 counter-clockwise to the one through 50,0.
    const Case cases[] = {{Pie, {60, 40}, {25, 75}}, {Chord, {80, 20}, {60, 40}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        WmfWriter w = filling(Red);
        // The words run backwards: second radial point (y 0, x 50), first radial point (y 50, x
        // 100), then bottom, right, top, left. The result is the upper right quarter of a circle
        // around 50,50. The chord cuts that quarter from 100,50 to 50,0, which leaves 60,40 on the
        // empty side.
        w.record(c.function, {0, 50, 50, 100, 100, 100, 0, 0});
        const auto picture = metafile::render(w.finish());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixel(c.filled), Red);
        EXPECT_FALSE(filledAt(*picture, c.empty.x(), c.empty.y()));
        // This point is inside the circle but left of the quarter; an arc run clockwise would
        // cover it.
        EXPECT_FALSE(filledAt(*picture, 25, 25));
    }
}

TEST(MetafileWmfTest, PolyFillModeDecidesTheHole)
{
    for (const int mode : {1, 2}) { // alternate, winding
        SCOPED_TRACE(mode);
        WmfWriter w = filling(Red);
        w.record(SetPolyFillMode, {mode});
        // Two polygons of four points each, then their x, y pairs. Both squares run in the same
        // direction, so the centre has winding number 2: not zero, hence filled in winding mode,
        // but even, hence a hole in alternate mode. Reversing one square would make it 0 and empty
        // in both.
        w.record(PolyPolygon, {2, 4, 4, 0, 0, 100, 0, 100, 100, 0, 100, 30, 30, 70, 30, 70, 70, 30, 70});
        const auto picture = metafile::render(w.finish());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixel(10, 10), Red);
        EXPECT_EQ(filledAt(*picture, 50, 50), mode == 2);
    }
}

TEST(MetafileWmfTest, HatchedAndPatternBrushes)
{
    WmfWriter hatched = filling(Red);
    hatched.record(CreateBrush, brush(Red, 2, 0)).record(SelectObject, {2});
    hatched.record(SetBkMode, {2}).record(SetBkColor, colorRef(Blue));
    rect(hatched, 0, 0, 100, 100);
    const auto lines = metafile::render(hatched.finish());
    ASSERT_TRUE(lines);
    // The square has 10000 pixels: lines must take over 5 % and gaps over half. The loose bounds
    // leave the exact line spacing open.
    EXPECT_GT(countColor(*lines, lines->rect(), Red, 0), 500);
    EXPECT_GT(countColor(*lines, lines->rect(), Blue, 0), 5000); // the gaps take the background

    WmfWriter pattern = filling(Red);
    // The header takes 40 bytes and a pixel three, blue first, so the second pixel starts at 40 +
    // 3.
    QByteArray dib = solidDib(2, 1, Green);
    dib[40 + 3] = char(0xFF); // the second pixel blue
    dib[40 + 4] = 0;
    dib[40 + 5] = 0;
    pattern.record(DibCreatePatternBrush, Fields().u16(5).u16(0).bytes(dib)).record(SelectObject, {2});
    rect(pattern, 0, 0, 100, 100);
    const auto tiles = metafile::render(pattern.finish());
    ASSERT_TRUE(tiles);
    // The tile is two pixels wide, so each colour gets 50 of the 100 columns, 5000 pixels.
    EXPECT_NEAR(countColor(*tiles, tiles->rect(), Green, 0), 5000, 200);
    EXPECT_NEAR(countColor(*tiles, tiles->rect(), Blue, 0), 5000, 200);
}

TEST(MetafileWmfTest, BitmapRecordsDrawTheirBitmap)
{
    const QByteArray dib = solidDib(4, 4, Green);
    // The raster operation 0x00CC0020, a plain copy, is stored low word first.
    constexpr int SrcCopyLow = 0x0020, SrcCopyHigh = 0x00CC;
    // A Bitmap16: type, width, height, width bytes, planes, bits per pixel, then rows top-down.
    const QByteArray mono = Fields().u16(0).u16(8).u16(2).u16(2).u8(1).u8(1).u8(0x0F).u8(0).u8(0x0F).u8(0).data();
    // Run-length 8-bit: the bottom row a run of four greens, the top row
    // four pixels given one by one, green and black in turn.
    const QByteArray rle = Fields().u32(40).u32(4).u32(2).u16(1).u16(8).u32(1).u32(0).u32(0).u32(0).u32(2).u32(0)
                               .u32(0).u32(0x0000C000).u8(4).u8(1).u8(0).u8(0).u8(0).u8(4).u8(1).u8(0).u8(1).u8(0)
                               .u8(0).u8(1).data();
    // Blows 4 × 2 source pixels up to 40 × 40 at 20,20, so each becomes 10 wide and 20 high.
    // Column 35 is the second source pixel: black in the top row (20 to 40), green in the bottom
    // one (40 to 60).
    const auto stretchDib = [](const QByteArray &bits) {
        return Fields().u16(0x0020).u16(0x00CC).u16(0).u16(2).u16(4).u16(0).u16(0).u16(40).u16(40).u16(20).u16(20)
            .bytes(bits);
    };
    struct Case {
        const char *name;
        quint16 function;
        Fields params;
        QPoint inside;
        QRgb color;
    };
    // Sizes and positions go height before width and y before x, with the destination last. The
    // layouts differ: STRETCHDIB has an extra colour usage word after the operation, and
    // SETDIBTODEV has no operation but a scan count and a start scan. In the mono bitmap each row
    // is 0x0F, so pixels 0–3 are 0 bits and 4–7 are 1 bits: x = 21 falls on the former, x = 26 on
    // the latter.
    const Case cases[] = {
        {"STRETCHDIB", StretchDib,
         Fields().u16(SrcCopyLow).u16(SrcCopyHigh).u16(0).u16(4).u16(4).u16(0).u16(0).u16(40).u16(40).u16(20).u16(20).bytes(dib),
         {50, 50}, Green},
        {"DIBSTRETCHBLT", DibStretchBlt,
         Fields().u16(SrcCopyLow).u16(SrcCopyHigh).u16(4).u16(4).u16(0).u16(0).u16(40).u16(40).u16(20).u16(20).bytes(dib),
         {50, 50}, Green},
        {"DIBBITBLT", DibBitBlt,
         Fields().u16(SrcCopyLow).u16(SrcCopyHigh).u16(0).u16(0).u16(4).u16(4).u16(20).u16(20).bytes(dib), {21, 21}, Green},
        {"SETDIBTODEV", SetDibToDev,
         Fields().u16(0).u16(4).u16(0).u16(0).u16(0).u16(4).u16(4).u16(20).u16(20).bytes(dib), {22, 22}, Green},
        {"run-length, bottom row", StretchDib, stretchDib(rle), {35, 50}, Green},
        {"run-length, top row", StretchDib, stretchDib(rle), {35, 25}, qRgb(0, 0, 0)},
        // 0 bits take the text colour, 1 bits the background colour.
        {"BITBLT, 0 bits", BitBlt,
         Fields().u16(SrcCopyLow).u16(SrcCopyHigh).u16(0).u16(0).u16(2).u16(8).u16(20).u16(20).bytes(mono), {21, 20}, Red},
        {"BITBLT, 1 bits", BitBlt,
         Fields().u16(SrcCopyLow).u16(SrcCopyHigh).u16(0).u16(0).u16(2).u16(8).u16(20).u16(20).bytes(mono), {26, 21}, Blue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter w = filling(Red);
        w.record(SetTextColor, colorRef(Red)).record(SetBkColor, colorRef(Blue)).record(c.function, c.params);
        const auto picture = metafile::render(w.finish());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixel(c.inside), c.color);
        // The largest destination covers 20 to 60, so these two points stay empty in every case.
        EXPECT_FALSE(filledAt(*picture, 10, 10));
        EXPECT_FALSE(filledAt(*picture, 70, 70));
    }
}

} // namespace
