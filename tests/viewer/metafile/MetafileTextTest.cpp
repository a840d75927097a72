// Text records: bytes decoded by the charset of the selected font, drawn
// with the face the Windows name maps to, placed by the text alignment.
#include <gtest/gtest.h>

#include "viewer/metafile/MetafilePlayer.h"
#include "MetafileProbe.h"
#include "MetafileWriter.h"

using namespace metafile::test;

namespace {

// The height in the font records and in the reference drawing. With the writer's 96 units an inch,
// 40 units are 40 pixels, so both come out at one size.
constexpr int Em = 40;

// A negative height asks for a character height of 40, leaving out the internal leading that a
// positive, cell height would include. The face goes in as raw bytes closed by a zero, so it must
// already be in the code page that charSet stands for.
Fields wmfFont(int charSet, const QByteArray &face)
{
    Fields font;
    font.u16(-Em).u16(0).u16(0).u16(0).u16(400).u8(0).u8(0).u8(0).u8(charSet).u32(0).bytes(face).u8(0);
    return font;
}

WmfWriter wmfText(int charSet, const QByteArray &face, const QByteArray &bytes, int x, int y, int align = 0)
{
    WmfWriter w;
    w.bbox = QRect(0, 0, 200, 60);
    // The font is the first object created and so takes slot 0, the one selected here.
    w.record(0x02FB, wmfFont(charSet, face)).record(0x012D, {0});
    w.record(0x0102, {1}).record(0x012E, {align});
    // The count is that of the bytes before padding: "caf\xe9\x80" gives 5 and is followed by one
    // zero byte, so that y and x start on a word. y comes before x.
    w.record(0x0521, Fields().u16(int(bytes.size())).bytes(bytes).padToEven().u16(y).u16(x));
    return w;
}

TEST(MetafileTextTest, WmfTextIsDecodedByTheFontCharset)
{
    struct Case {
        int charSet;
        QByteArray bytes;
        const char16_t *text;
    };
    const Case cases[] = {
        {128, "\x8a\xbf\x8e\x9a\x83\x5c", u"漢字ソ"}, // a trail byte 0x5C is no backslash
        {134, "\xd6\xd0\xce\xc4", u"中文"},
        {136, "\xa4\xa4\xa4\xe5", u"中文"},
        {129, "\xf9\xd3\xed\xae", u"漢字"},
        {0, "caf\xe9\x80", u"café€"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.charSet);
        const auto picture = metafile::render(wmfText(c.charSet, "IPAPGothic", c.bytes, 0, 0).finish());
        ASSERT_TRUE(picture);
        // The reference is drawn from Unicode with the face named directly, so a wrong decoding
        // shows up as other glyphs.
        const QImage expected = drawnText(QString::fromUtf16(c.text), QStringLiteral("IPAPGothic"), Em, picture->size());
        EXPECT_GT(darkOverlap(*picture, expected), 0.9);
    }
}

TEST(MetafileTextTest, WindowsFaceNamesDrawWithTheirIpaFaces)
{
    struct Case {
        QByteArray face; // CP932
        const char *family;
    };
    const Case cases[] = {
        {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAPGothic"}, // ＭＳ Ｐゴシック
        {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "IPAMincho"},                         // ＭＳ 明朝
    };
    // Both cases draw the same bytes in the same charset; the face name alone decides which family
    // the picture must match.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        const auto picture = metafile::render(wmfText(128, c.face, "\x96\xbe\x92\xa9", 0, 0).finish());
        ASSERT_TRUE(picture);
        const QImage expected = drawnText(QStringLiteral("明朝"), QString::fromLatin1(c.family), Em, picture->size());
        EXPECT_GT(darkOverlap(*picture, expected), 0.9);
    }
}

TEST(MetafileTextTest, EmfWideTextWithAdvances)
{
    const QString text = QStringLiteral("明朝");
    Fields font;
    font.u32(1).u32(quint32(-Em)).u32(0).u32(0).u32(0).u32(400).u8(0).u8(0).u8(0).u8(128).u32(0);
    const QString faceName = QStringLiteral("ＭＳ 明朝");
    // The face field has a fixed 32 UTF-16 units: five for this name, then 27 zeros.
    for (int i = 0; i < 32; ++i)
        font.u16(i < faceName.size() ? faceName[i].unicode() : 0);
    // EMRTEXT at 36 from the record's start; the string at 76, the advances at 80.
    Fields out;
    out.u32(0).u32(0).u32(200).u32(60).u32(1).f32(1).f32(1);
    out.u32(0).u32(0).u32(quint32(text.size())).u32(76).u32(0).u32(0).u32(0).u32(0).u32(0).u32(80);
    // One em each is the natural step of full-width characters, so a reference drawn without
    // advances can be compared.
    out.u16(text[0].unicode()).u16(text[1].unicode()).u32(Em).u32(Em);
    EmfWriter w;
    w.width = 200;
    w.height = 60;
    // An EMF font record carries its own handle, here 1, where a WMF object gets a slot by order
    // of creation.
    w.record(82, font).record(37, Fields().u32(1)).record(18, Fields().u32(1)).record(84, out);
    const auto picture = metafile::render(w.finish());
    ASSERT_TRUE(picture);
    const QImage expected = drawnText(text, QStringLiteral("IPAMincho"), Em, picture->size());
    EXPECT_GT(darkOverlap(*picture, expected), 0.9);
}

TEST(MetafileTextTest, AlignmentPlacesTextAroundTheReference)
{
    // One horizontal and one vertical value are combined, as in Center | Baseline = 30. They are
    // not independent bits: Center contains Right, and Baseline contains Bottom.
    enum Align { Left = 0, Right = 2, Center = 6, Top = 0, Bottom = 8, Baseline = 24 };
    struct Case {
        int align;
        QRect inside; // where the glyphs must fall, reference at 100,30
        QRect someIn; // and a part that must hold some of them
    };
    const Case cases[] = {
        {Left | Top, {100, 30, 100, 30}, {100, 30, 100, 30}},
        {Right | Bottom, {0, 0, 100, 30}, {0, 0, 100, 30}},
        {Center | Baseline, {50, 0, 100, 31}, {60, 0, 40, 30}},
        {Center | Baseline, {50, 0, 100, 31}, {100, 0, 40, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        const auto picture = metafile::render(wmfText(128, "IPAPGothic", "\x8a\xbf\x8e\x9a", 100, 30, c.align).finish());
        ASSERT_TRUE(picture);
        const int all = countDark(*picture, picture->rect());
        // Without this floor an empty picture would pass the next check, as 0 is at least 95 % of
        // 0.
        EXPECT_GT(all, 200);
        EXPECT_GE(countDark(*picture, c.inside), all * 95 / 100);
        EXPECT_GT(countDark(*picture, c.someIn), 50);
    }
}

TEST(MetafileTextTest, OpaqueBackgroundFillsTheTextCell)
{
    WmfWriter w = wmfText(128, "IPAPGothic", "\x81\x5b", 0, 0); // a long-vowel bar: mostly background
    WmfWriter opaque;
    opaque.bbox = w.bbox;
    opaque.record(0x02FB, wmfFont(128, "IPAPGothic")).record(0x012D, {0});
    // The low byte of the colour is red, so 0x0000FFFF is full red and green.
    opaque.record(0x0102, {2}).record(0x0201, Fields().u32(0x0000FFFF)); // opaque, yellow
    opaque.record(0x0521, Fields().u16(2).bytes("\x81\x5b").u16(0).u16(0));
    const auto transparent = metafile::render(w.finish());
    const auto filled = metafile::render(opaque.finish());
    ASSERT_TRUE(transparent && filled);
    const QColor yellow(0xFF, 0xFF, 0x00);
    EXPECT_EQ(countColor(*transparent, transparent->rect(), yellow), 0);
    // More than 800 of the cell's 1600 pixels must be pure yellow; the next check starts two
    // pixels past the cell's edge, where the fill must have ended.
    EXPECT_GT(countColor(*filled, QRect(0, 0, Em, Em), yellow, 0), Em * Em / 2);
    EXPECT_EQ(countColor(*filled, QRect(Em + 2, 0, 100, 60), yellow, 0), 0);
}

} // namespace
