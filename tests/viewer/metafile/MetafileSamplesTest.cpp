// The real samples: each draws its shapes where they belong, in their
// colours, and its Japanese text with real glyphs.
#include <gtest/gtest.h>

#include "viewer/metafile/MetafilePlayer.h"
#include "MetafileProbe.h"

using namespace metafile::test;

namespace {

const QColor blue(0x30, 0x50, 0xFF);
const QColor red(0xFF, 0x20, 0x20);
const QColor green(0x00, 0x80, 0x00);
const QColor hatchGreen(0x00, 0xA0, 0x00);
const QColor purple(0xA0, 0x00, 0xA0);

struct Probe {
    QRect area;
    QColor color;
    int atLeast; // pixels of that colour in the area
    int tolerance = 24;
};

struct Sample {
    const char *file;
    QSize size;
    std::vector<Probe> probes;
    std::vector<QRect> textLines; // where dark glyph strokes must be
};

const Sample samples[] = {
    {"ja_sjis.wmf", {288, 192},
     {{{55, 35, 5, 5}, blue, 25}, {{225, 44, 5, 5}, red, 25}, {{130, 20, 50, 50}, hatchGreen, 40},
      {{241, 150, 3, 3}, QColor(0xC8, 0xC8, 0x00), 9}, {{274, 173, 3, 3}, QColor(0xC8, 0x00, 0xE0), 9},
      {{10, 150, 100, 14}, purple, 20, 60}},
     {{10, 120, 190, 22}}},
    {"src_ja.wmf", {281, 181},
     {{{55, 30, 5, 5}, blue, 25}, {{195, 38, 5, 5}, red, 25}, {{136, 136, 9, 9}, green, 15},
      {{245, 131, 5, 2}, QColor(0x00, 0x00, 0xFF), 10, 60}, {{245, 155, 5, 2}, QColor(0xFF, 0xFF, 0x00), 10, 60},
      {{10, 138, 100, 20}, purple, 20, 60}},
     {{10, 90, 240, 28}}},
    {"src_ja.emf", {281, 181},
     {{{55, 30, 5, 5}, blue, 25}, {{195, 38, 5, 5}, red, 25}, {{136, 136, 9, 9}, green, 15},
      {{245, 131, 5, 2}, QColor(0x00, 0x00, 0xFF), 10, 60}, {{245, 155, 5, 2}, QColor(0xFF, 0xFF, 0x00), 10, 60},
      {{10, 138, 100, 20}, purple, 20, 60}},
     {{10, 90, 240, 28}}},
    {"ja_utf16.emf", {302, 200},
     {{{78, 48, 5, 5}, blue, 25}, {{268, 56, 5, 5}, red, 25}, {{175, 20, 45, 80}, hatchGreen, 40},
      {{12, 183, 110, 16}, purple, 20, 60}},
     {{12, 147, 220, 27}}},
};

TEST(MetafileSamplesTest, SamplesDrawTheirShapesAndText)
{
    for (const Sample &sample : samples) {
        SCOPED_TRACE(sample.file);
        const QByteArray bytes = readData(QString::fromLatin1(sample.file));
        ASSERT_FALSE(bytes.isEmpty());
        const auto picture = metafile::render(bytes);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), sample.size);
        for (const Probe &probe : sample.probes) {
            SCOPED_TRACE(QStringLiteral("%1,%2 %3").arg(probe.area.x()).arg(probe.area.y()).arg(probe.color.name()).toStdString());
            EXPECT_GE(countColor(*picture, probe.area, probe.color, probe.tolerance), probe.atLeast);
        }
        for (const QRect &line : sample.textLines) {
            // Glyph strokes cover a fair share of a text line; tofu boxes or
            // nothing at all cover far less.
            const int dark = countDark(*picture, line);
            EXPECT_GT(dark, line.width() * line.height() / 8);
        }
    }
}

// Where the first line's characters stand, each must look like the same
// character drawn by the Japanese face, not like a missing-glyph box.
TEST(MetafileSamplesTest, JapaneseLineMatchesTheJapaneseFace)
{
    const auto picture = metafile::render(readData(QStringLiteral("ja_sjis.wmf")));
    ASSERT_TRUE(picture);
    // The line starts at 9.6,120 with an em of 21 pixels (220 of 2000 units on 192 pixels).
    const QImage line = picture->copy(10, 120, 190, 24);
    const QImage expected = drawnText(QStringLiteral("日本語テスト①～表"), QStringLiteral("IPAPGothic"), 21,
                                      line.size());
    const QImage boxes = drawnText(QString(9, QChar(0x0378)), QStringLiteral("IPAPGothic"), 21, line.size());
    EXPECT_GT(darkOverlap(line, expected), 0.5);
    EXPECT_LT(darkOverlap(line, boxes), 0.2);
}

} // namespace
