// EMF playback on small files: world transforms, paths, stock objects,
// clip regions, metric mapping and bitmaps. Pictures are 100 × 100 pixels,
// one logical unit a pixel in the default map mode.
#include <gtest/gtest.h>

#include "viewer/metafile/MetafilePlayer.h"
#include "MetafileProbe.h"
#include "MetafileWriter.h"

using namespace metafile::test;

namespace {

// The record type numbers of the EMF format, limited to those these tests write.
enum Record : quint32 {
    MoveToEx = 27, SetMapMode = 17, SetViewportOrgEx = 12, SaveDc = 33, RestoreDc = 34, SetWorldTransform = 35,
    ModifyWorldTransform = 36, SelectObject = 37, CreateBrush = 39, RectangleRecord = 43, LineTo = 54,
    BeginPath = 59, EndPath = 60, CloseFigure = 61, FillPath = 62, SelectClipPath = 67, ExtSelectClipRgn = 75,
    StretchDiBits = 81,
};
// The high bit marks a handle as a stock object, and the low bits say which one. Such a handle
// needs no create record and takes no slot in the table.
constexpr quint32 Stock = 0x80000000, BlackBrush = 4, NullPen = 8;
const QRgb Red = qRgb(0xFF, 0, 0), Green = qRgb(0, 0xC0, 0);

// Left, top, right, bottom, as EMF stores a rectangle. A negative coordinate keeps its bit pattern
// through the cast.
Fields rectFields(int l, int t, int r, int b)
{
    return Fields().u32(quint32(l)).u32(quint32(t)).u32(quint32(r)).u32(quint32(b));
}

// No outline, and a red brush as object 1.
EmfWriter filling()
{
    EmfWriter w;
    w.record(SelectObject, Fields().u32(Stock | NullPen));
    // Slot 1, solid style, the colour bytes red, green, blue and a zero, then the hatch. Slot 0
    // stands for the metafile itself, so 1 is the first that can be used.
    w.record(CreateBrush, Fields().u32(1).u32(0).u8(0xFF).u8(0).u8(0).u8(0).u32(0));
    // Creating a brush does not select it, so without this record the shapes would not be red.
    w.record(SelectObject, Fields().u32(1));
    return w;
}

// Stored in the order of a Windows XFORM: x becomes m11·x + m21·y + dx, and y becomes m12·x +
// m22·y + dy.
Fields transformFields(float m11, float m12, float m21, float m22, float dx, float dy)
{
    return Fields().f32(m11).f32(m12).f32(m21).f32(m22).f32(dx).f32(dy);
}

// Only full opacity counts, so neither the transparent background nor a partly covered edge pixel
// passes as filled.
bool filledAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 255;
}

TEST(MetafileEmfTest, WorldTransformsMoveTheShape)
{
    struct Case {
        const char *name;
        std::vector<std::pair<quint32, Fields>> setup;
        // Scaled by 2 the shape covers 20 to 40, so 35 is in and 15 out. A move by 50 after that
        // puts x at 70 to 90, so 85 is in. With a move of 20 applied first, x runs from 30 to 40
        // and then doubles to 60 to 80, so 75 is in. A wrong multiplication order misses these
        // points.
        QPoint inside, outside;
    };
    // The shape is 10,10 to 20,20.
    const Case cases[] = {
        {"scale by 2", {{SetWorldTransform, transformFields(2, 0, 0, 2, 0, 0)}}, {35, 35}, {15, 15}},
        {"scale then move right by 50",
         {{SetWorldTransform, transformFields(2, 0, 0, 2, 0, 0)},
          {ModifyWorldTransform, Fields().bytes(transformFields(1, 0, 0, 1, 50, 0).data()).u32(3)}},
         {85, 35}, {35, 35}},
        {"move first, then scale", // left multiply: the new transform applies first
         {{SetWorldTransform, transformFields(2, 0, 0, 2, 0, 0)},
          {ModifyWorldTransform, Fields().bytes(transformFields(1, 0, 0, 1, 20, 0).data()).u32(2)}},
         {75, 35}, {35, 35}},
        {"reset", {{SetWorldTransform, transformFields(2, 0, 0, 2, 0, 0)},
                   {ModifyWorldTransform, Fields().bytes(transformFields(1, 0, 0, 1, 0, 0).data()).u32(1)}},
         {15, 15}, {35, 35}},
        {"lometric, y up", {{SetMapMode, Fields().u32(2)}, {SetViewportOrgEx, Fields().u32(0).u32(100)}},
         {5, 95}, {15, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w = filling();
        // The setup has to come before the rectangle, because a transform or map mode affects only
        // what is drawn after it.
        for (const auto &[type, fields] : c.setup)
            w.record(type, fields);
        w.record(RectangleRecord, rectFields(10, 10, 20, 20));
        const auto picture = metafile::render(w.finish());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), QSize(100, 100));
        // The comparison includes alpha, so this pixel must be fully opaque as well as red.
        EXPECT_EQ(picture->pixel(c.inside), Red);
        EXPECT_FALSE(filledAt(*picture, c.outside.x(), c.outside.y()));
    }
}

// A triangle recorded in a path bracket: nothing until FILLPATH fills it.
EmfWriter &triangle(EmfWriter &w)
{
    // The corners are 0,0, 100,0 and 0,100, so a point is inside while x + y is below 100: 20,20
    // is in and 80,80 is out.
    w.record(BeginPath, {}).record(MoveToEx, Fields().u32(0).u32(0));
    w.record(LineTo, Fields().u32(100).u32(0)).record(LineTo, Fields().u32(0).u32(100));
    // The figure is closed while the bracket is still open. The writer is returned so that the
    // caller can chain the record that uses the path.
    return w.record(CloseFigure, {}).record(EndPath, {});
}

TEST(MetafileEmfTest, PathsFillAndClip)
{
    EmfWriter filled = filling();
    triangle(filled).record(FillPath, rectFields(0, 0, 100, 100));
    const auto fill = metafile::render(filled.finish());
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->pixel(20, 20), Red);
    EXPECT_FALSE(filledAt(*fill, 80, 80));

    EmfWriter clipped = filling();
    // Mode 5 is copy: the path becomes the clip region. The black rectangle after it covers the
    // whole picture, so any missing part shows the clip at work.
    triangle(clipped).record(SelectClipPath, Fields().u32(5));
    clipped.record(SelectObject, Fields().u32(Stock | BlackBrush));
    clipped.record(RectangleRecord, rectFields(0, 0, 100, 100));
    const auto clip = metafile::render(clipped.finish());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_FALSE(filledAt(*clip, 80, 80));
}

TEST(MetafileEmfTest, ClipRegionsCombineAndReset)
{
    // RGNDATA: a 32-byte header, then the rectangles in device pixels.
    const auto region = [](quint32 mode, QRect r) {
        // The data size of 48 is the 32-byte header plus one 16-byte rectangle. QRect::right() is
        // the last pixel inside while the file stores the edge after it, so 1 is added: a width of
        // 50 from 0 has right() 49 and is written as 50.
        return Fields().u32(48).u32(mode).u32(32).u32(1).u32(1).u32(16).bytes(rectFields(0, 0, 100, 100).data())
            .bytes(rectFields(r.left(), r.top(), r.right() + 1, r.bottom() + 1).data());
    };
    EmfWriter w = filling();
    w.record(SaveDc, {});
    w.record(ExtSelectClipRgn, region(5, QRect(0, 0, 50, 100)));  // copy: the left half
    w.record(ExtSelectClipRgn, region(1, QRect(0, 0, 100, 50)));  // and: its top
    w.record(RectangleRecord, rectFields(0, 0, 100, 100));
    w.record(ExtSelectClipRgn, Fields().u32(0).u32(5));            // no data: the whole picture
    w.record(SelectObject, Fields().u32(Stock | BlackBrush));
    w.record(RectangleRecord, rectFields(90, 90, 100, 100));
    const auto picture = metafile::render(w.finish());
    ASSERT_TRUE(picture);
    // Left half and top half leave the top left quarter, so the points at 75,25 and 25,75 each
    // fail one of the two regions. The corner at 95,95 can be painted only once the clip is
    // lifted.
    EXPECT_EQ(picture->pixel(25, 25), Red);
    EXPECT_FALSE(filledAt(*picture, 75, 25));
    EXPECT_FALSE(filledAt(*picture, 25, 75));
    EXPECT_EQ(picture->pixel(95, 95), qRgb(0, 0, 0));
}

TEST(MetafileEmfTest, StretchDiBitsDrawsTheBitmap)
{
    const QByteArray dib = solidDib(4, 4, Green);
    // Header (80 bytes from the record's start) then the bits.
    Fields f;
    // Bounds, the target corner 20,20, the source corner 0,0 and the source size 4 × 4.
    f.bytes(rectFields(20, 20, 60, 60).data()).u32(20).u32(20).u32(0).u32(0).u32(4).u32(4);
    // Offsets count from the record's start, including its 8 bytes of type and size. With 72 bytes
    // of fields the DIB starts at 80, and its bits follow the 40-byte header at 120. 0x00CC0020 is
    // a plain source copy, and the target is 40 × 40.
    f.u32(80).u32(40).u32(120).u32(quint32(dib.size() - 40)).u32(0).u32(0x00CC0020).u32(40).u32(40);
    f.bytes(dib);
    EmfWriter w;
    w.record(StretchDiBits, f);
    const auto picture = metafile::render(w.finish());
    ASSERT_TRUE(picture);
    // The bitmap has to be stretched over 20 to 60: the middle is green, and 10 and 70 lie just
    // beyond on either side.
    EXPECT_EQ(picture->pixel(40, 40), Green);
    EXPECT_FALSE(filledAt(*picture, 10, 10));
    EXPECT_FALSE(filledAt(*picture, 70, 70));
}

} // namespace
