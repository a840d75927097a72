/*
 * Writes picture files in many formats, shows each in the viewer and compares the pixels the panel
 * holds with the image expected from that file. The fixture saves source images without loss,
 * ImageMagick's convert turns them into most of the formats, and helpers here build or patch the
 * variants byte by byte. Several cases first read the header back, so that a converter choosing
 * another variant fails the test instead of quietly testing the wrong thing. Loading failures are
 * noticed by counting the viewer's messages before and after. Within a test, later steps may reuse
 * files that earlier ones wrote.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>
#include <QtEndian>

#include "ChildProgram.h"
#include "ViewerTestSupport.h"
#include "platform/LittleEndian.h"

using viewertest::ViewerHarness;

namespace {

// Unequal sides, so that swapped axes cannot go unnoticed.
constexpr int Width = 24;
constexpr int Height = 10;

// ImageMagick's convert, bounded in time.
bool convert(const QStringList &arguments)
{
    return testsupport::runToEnd({QStringLiteral("convert"), testsupport::encodedArguments(arguments)}, 20000).exitCode
           == 0;
}

// A file that cannot be opened reads as empty bytes, so callers that need content have to check
// it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper; the calling test goes on. The file is closed on return,
// so its bytes are written out before the viewer opens it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A gentle gradient, so that lossy JPEG stays close to it.
QImage smoothImage()
{
    // At the far corner red is 40 + 23 × 7 = 201, green 60 + 9 × 15 = 195 and blue 200 - 69 - 36 =
    // 95. No channel leaves 0 to 255, so none wraps round into a sharp edge.
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, qRgb(40 + x * 7, 60 + y * 15, 200 - x * 3 - y * 4));
    return image;
}

// Rows of a bottom-up BMP turned round, and its height made negative.
QByteArray topDown(const QByteArray &bmp)
{
    // These offsets hold for headers of 40 bytes or more, not for the 12-byte OS/2 one, and the
    // height must be positive on entry.
    const quint32 offset = le::u32(bmp, 10);
    const qint32 height = qint32(le::u32(bmp, 22));
    const quint16 bpp = le::u16(bmp, 28);
    // Rows are padded to four bytes: 24 pixels of 24 bits are 576 bits, (576 + 31) / 32 = 18
    // words, 72 bytes.
    const int stride = ((int(le::u32(bmp, 18)) * bpp + 31) / 32) * 4;
    // Keeps everything before the pixels, a palette included, so the pixel offset in the file
    // header stays right.
    QByteArray result = bmp.left(offset);
    le::store32(result, 22, quint32(-height));
    // The last stored row is the top of the picture, so copying from the end puts the top first.
    for (int row = height - 1; row >= 0; --row)
        result += bmp.mid(offset + row * stride, stride);
    return result;
}

// An icon or cursor of two 24-bit entries with AND masks; the first one is
// the pattern with its left column masked out.
QByteArray iconFile(const QImage &first, quint16 type)
{
    // Builds one entry: a 40-byte header, the colour rows, then the one-bit mask rows, both stored
    // from the bottom up.
    auto entryData = [](const QImage &image) {
        const int w = image.width(), h = image.height();
        QByteArray data(40, '\0');
        le::store32(data, 0, 40);
        le::store32(data, 4, quint32(w));
        // The header counts colour and mask rows together, so a 16-pixel image states 32.
        le::store32(data, 8, quint32(2 * h));
        le::store16(data, 12, 1);
        le::store16(data, 14, 24);
        // For 16 pixels a colour row takes 48 bytes; a mask row needs 2 and is padded to 4.
        const int stride = ((w * 24 + 31) / 32) * 4;
        const int maskStride = ((w + 31) / 32) * 4;
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(stride, '\0');
            for (int x = 0; x < w; ++x) {
                const QRgb p = image.pixel(x, y);
                // Pixels are stored blue, green, red.
                row[3 * x] = char(qBlue(p));
                row[3 * x + 1] = char(qGreen(p));
                row[3 * x + 2] = char(qRed(p));
            }
            data += row;
        }
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(maskStride, '\0');
            for (int x = 0; x < w; ++x) {
                // A set bit means transparent, and the leftmost pixel is the highest bit: x = 0
                // sets 0x80 in byte 0, x = 9 sets 0x40 in byte 1.
                if (qAlpha(image.pixel(x, y)) == 0)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
            data += row;
        }
        return data;
    };
    // Larger than the first image, so a reader that prefers the biggest entry would fail the
    // comparison.
    const QImage second = viewertest::patternImage(32, 32);
    const QByteArray one = entryData(first);
    const QByteArray two = entryData(second.convertToFormat(QImage::Format_ARGB32));
    // A 6-byte file header and two 16-byte directory entries, 38 bytes in all.
    QByteArray file(6 + 2 * 16, '\0');
    le::store16(file, 2, type);
    le::store16(file, 4, 2);
    const QList<std::pair<QImage, QByteArray>> entries{{first, one}, {second, two}};
    // Image data starts right after the directory. With a 16 × 16 first image, entry one is at 38
    // and takes 40 + 16 × 48 + 16 × 4 = 872 bytes, so entry two is at 910.
    quint32 offset = quint32(file.size());
    for (int i = 0; i < entries.size(); ++i) {
        const size_t entry = 6 + 16 * size_t(i);
        // Width and height have one byte each, enough for the 16 and 32 used here.
        file[entry] = char(entries[i].first.width());
        file[entry + 1] = char(entries[i].first.height());
        le::store16(file, entry + 4, type == 2 ? 3 : 1); // planes, or the hot spot's x
        // Bits per pixel for an icon, the hot spot's y for a cursor.
        le::store16(file, entry + 6, type == 2 ? 2 : 24);
        le::store32(file, entry + 8, quint32(entries[i].second.size()));
        le::store32(file, entry + 12, offset);
        offset += quint32(entries[i].second.size());
    }
    // The data must follow in directory order, since the offsets were added up that way.
    return file + one + two;
}

// Whether the first image of a GIF is stored interlaced.
bool isInterlacedGif(const QByteArray &gif)
{
    // A 6-byte signature and the 7-byte screen descriptor come first. Bit 0x80 of byte 10
    // announces a global colour table, whose low three bits give its size: 7 means 2 << 7 = 256
    // colours, 768 bytes.
    qsizetype at = 13;
    if (quint8(gif.at(10)) & 0x80)
        at += 3 * (2 << (quint8(gif.at(10)) & 7));
    while (at < gif.size() && gif.at(at) == '!') { // extension blocks
        // Steps over the introducer and the label, then over length-prefixed sub-blocks up to the
        // zero byte that ends them.
        at += 2;
        while (at < gif.size() && gif.at(at) != 0)
            at += quint8(gif.at(at)) + 1;
        ++at;
    }
    // The image descriptor begins with a comma, and bit 0x40 of its tenth byte marks interlacing.
    // A file that ends early counts as not interlaced.
    return at + 9 < gif.size() && gif.at(at) == ',' && (quint8(gif.at(at + 9)) & 0x40) != 0;
}

// Gives each test its own viewer and folder, with the source images both in memory, as the
// expected result, and on disk, as input for convert.
class PictureFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test sees the images unset.
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
            GTEST_SKIP() << "ImageMagick is not installed";
        pattern = viewertest::patternImage(Width, Height);
        pattern.save(source(QStringLiteral("pattern.ppm")));
        // These counts need palettes of 1, 4 and 8 bits.
        for (int colours : {2, 16, 200}) {
            palettes[colours] = viewertest::patternImage(Width, Height, colours);
            palettes[colours].save(source(QStringLiteral("colours%1.ppm").arg(colours)));
        }
        smooth = smoothImage();
        smooth.save(source(QStringLiteral("smooth.ppm")));
    }

    // The "src-" prefix keeps sources apart from targets, which share one folder.
    QString source(const QString &name) const { return ui.folder() + QStringLiteral("/src-") + name; }
    QString target(const QString &name) const { return ui.folder() + u'/' + name; }

    // Shows the file and compares what the panel holds with expected.
    void expectShown(const QString &path, const QImage &expected, int tolerance, bool withAlpha = false)
    {
        SCOPED_TRACE(path.toStdString());
        // A picture that fails to load adds a message. Without this check, a picture still held
        // from an earlier case could be compared instead.
        const qsizetype messagesBefore = ui.messages().size();
        ui.viewer().ImageTextPrint(path);
        EXPECT_EQ(ui.messages().size(), messagesBefore) << "the picture failed to load";
        EXPECT_LE(viewertest::largestDifference(expected, ui.picture(), withAlpha), tolerance);
    }

    ViewerHarness ui;
    QImage pattern;
    QImage smooth;
    // Keyed by number of colours.
    std::map<int, QImage> palettes;
};

TEST_F(PictureFormats, BitmapsOfEveryDepthAndHeader)
{
    struct Case {
        const char *name;
        const char *source;
        QStringList options;
        const char *output;
        // Size of the info header in bytes, which tells the BMP variants apart: 12 for OS/2, 40
        // for the common one, 124 for version 5.
        quint32 header;
        quint16 bpp;
        quint32 compression;
    };
    const Case cases[] = {
        {"1bit.bmp", "colours2.ppm", {"-type", "palette", "-compress", "none"}, "BMP3", 40, 1, 0},
        {"4bit.bmp", "colours16.ppm", {"-type", "palette", "-compress", "none"}, "BMP3", 40, 4, 0},
        {"8bit.bmp", "colours200.ppm", {"-type", "palette", "-compress", "none"}, "BMP3", 40, 8, 0},
        {"rle8.bmp", "colours200.ppm", {"-type", "palette", "-compress", "RLE"}, "BMP3", 40, 8, 1},
        {"24bit.bmp", "pattern.ppm", {}, "BMP3", 40, 24, 0},
        {"os2.bmp", "pattern.ppm", {}, "BMP2", 12, 24, 0},
        {"v5.bmp", "pattern.ppm", {}, "BMP", 124, 24, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = target(QString::fromLatin1(c.name));
        // The prefix before the colon, such as "BMP3:", picks the variant to write, which the
        // extension alone could not.
        ASSERT_TRUE(convert(QStringList{source(QString::fromLatin1(c.source))} + c.options +
                            QStringList{QString::fromLatin1(c.output) + u':' + path}));
        const QByteArray bytes = readFile(path);
        // The file is of the kind the case names.
        ASSERT_EQ(le::u32(bytes, 14), c.header);
        // The 12-byte header stores width and height in 16 bits each, so its depth is at 24
        // instead of 28.
        ASSERT_EQ(c.header == 12 ? le::u16(bytes, 24) : le::u16(bytes, 28), c.bpp);
        // The 12-byte header ends at byte 26 and has no compression field.
        if (c.header > 12) {
            ASSERT_EQ(le::u32(bytes, 30), c.compression);
        }
        const QString sourceName = QString::fromLatin1(c.source);
        // "200" and "16" are looked for in the name, and what is left is the two-colour image. A
        // test for "2" placed first would catch "colours200" as well.
        const QImage &expected = sourceName == QStringLiteral("pattern.ppm") ? pattern
                                 : sourceName.contains(QStringLiteral("200")) ? palettes[200]
                                 : sourceName.contains(QStringLiteral("16"))  ? palettes[16]
                                                                              : palettes[2];
        expectShown(path, expected, 0);
    }

    // 32 bits with alpha, bit fields in a v5 header.
    QImage translucent = pattern.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < Width; ++x)
        translucent.setPixel(x, 0, qRgba(10, 20, 30, 0));
    // PNG, because PPM cannot carry the transparent row.
    translucent.save(source(QStringLiteral("translucent.png")));
    const QString alpha = target(QStringLiteral("32bit.bmp"));
    ASSERT_TRUE(convert({source(QStringLiteral("translucent.png")), QStringLiteral("BMP:") + alpha}));
    ASSERT_EQ(le::u16(readFile(alpha), 28), 32);
    ui.viewer().ImageTextPrint(alpha);
    EXPECT_EQ(qAlpha(ui.picture().pixel(3, 0)), 0);
    // Row 0 is left out: its colours were overwritten, and its alpha is checked above.
    EXPECT_EQ(viewertest::largestDifference(pattern.copy(0, 1, Width, Height - 1),
                                            ui.picture().copy(0, 1, Width, Height - 1)),
              0);

    // Rows stored from the top down.
    const QByteArray bottomUp = readFile(target(QStringLiteral("24bit.bmp")));
    // Reuses the file made by the "24bit.bmp" case, so that case must stay in the table.
    const QString upside = target(QStringLiteral("topdown.bmp"));
    writeFile(upside, topDown(bottomUp));
    expectShown(upside, pattern, 0);

    // A DIB with its file header, and one without it.
    const QString withHeader = target(QStringLiteral("with-header.dib"));
    writeFile(withHeader, bottomUp);
    expectShown(withHeader, pattern, 0);
    const QString headerless = target(QStringLiteral("headerless.DIB"));
    // The file header is 14 bytes long; what remains begins with the info header.
    writeFile(headerless, bottomUp.mid(14));
    expectShown(headerless, pattern, 0);
    const QString palettedHeaderless = target(QStringLiteral("headerless8.dib"));
    // Without the file header there is no stored pixel offset, so the reader has to work it out
    // from the info header and the palette.
    writeFile(palettedHeaderless, readFile(target(QStringLiteral("8bit.bmp"))).mid(14));
    expectShown(palettedHeaderless, palettes[200], 0);
}

TEST_F(PictureFormats, IconsAndCursorsShowTheirFirstImageWithItsMask)
{
    QImage first = viewertest::patternImage(16, 16).convertToFormat(QImage::Format_ARGB32);
    // The left column is clear black, just as iconFile stores it: zero colour bytes with the mask
    // bit set. The comparison including alpha can therefore be exact.
    for (int y = 0; y < 16; ++y)
        first.setPixel(0, y, qRgba(0, 0, 0, 0));
    // Type 1 is an icon, 2 a cursor.
    for (quint16 type : {quint16(1), quint16(2)}) {
        const QString path = target(type == 1 ? QStringLiteral("two.ico") : QStringLiteral("two.CUR"));
        writeFile(path, iconFile(first, type));
        expectShown(path, first, 0, true);
    }
    // One made by ImageMagick, with alpha in its 32-bit entry.
    const QString made = target(QStringLiteral("magick.ico"));
    ASSERT_TRUE(convert({source(QStringLiteral("pattern.ppm")), QStringLiteral("-alpha"), QStringLiteral("set"),
                         made}));
    expectShown(made, pattern, 0);
}

TEST_F(PictureFormats, GifInterlacedTransparentAndAnimated)
{
    const QImage &colours = palettes[200];
    const QString interlaced = target(QStringLiteral("interlaced.gif"));
    ASSERT_TRUE(convert({source(QStringLiteral("colours200.ppm")), QStringLiteral("-interlace"),
                         QStringLiteral("GIF"), interlaced}));
    ASSERT_TRUE(isInterlacedGif(readFile(interlaced)));
    // 200 colours fit a GIF palette, so nothing may be lost.
    expectShown(interlaced, colours, 0);

    // The colour of pixel 0,0 made transparent.
    const QRgb clear = colours.pixel(0, 0);
    const QString transparent = target(QStringLiteral("transparent.gif"));
    ASSERT_TRUE(convert({source(QStringLiteral("colours16.ppm")), QStringLiteral("-transparent"),
                         QStringLiteral("rgb(%1,%2,%3)")
                             .arg(qRed(palettes[16].pixel(0, 0)))
                             .arg(qGreen(palettes[16].pixel(0, 0)))
                             .arg(qBlue(palettes[16].pixel(0, 0))),
                         transparent}));
    Q_UNUSED(clear);
    // Transparency goes by colour, so every pixel that shares the colour of pixel 0,0 turns clear,
    // not just that one.
    QImage expected = palettes[16].convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (expected.pixel(x, y) == palettes[16].pixel(0, 0))
                expected.setPixel(x, y, qRgba(0, 0, 0, 0));
    ui.viewer().ImageTextPrint(transparent);
    const QImage shown = ui.picture();
    // Stops here on a wrong size, since the loops below would read outside the shown image.
    ASSERT_EQ(shown.size(), expected.size());
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const bool clearPixel = qAlpha(expected.pixel(x, y)) == 0;
            // A GIF pixel is either clear or opaque, so no alpha in between is accepted. The
            // colour beneath a clear pixel is not compared.
            EXPECT_EQ(qAlpha(shown.pixel(x, y)), clearPixel ? 0 : 255) << x << "," << y;
            if (!clearPixel) {
                EXPECT_EQ(shown.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            }
        }

    const QString animated = target(QStringLiteral("animated.gif"));
    ASSERT_TRUE(convert({QStringLiteral("-delay"), QStringLiteral("10"), source(QStringLiteral("colours16.ppm")),
                         source(QStringLiteral("colours2.ppm")), QStringLiteral("-loop"), QStringLiteral("0"),
                         animated}));
    // The first frame has 16 colours and the second 2, so a match means the first is the one
    // shown.
    expectShown(animated, palettes[16], 0);
}

TEST_F(PictureFormats, JpegBaselineProgressiveGreyAndCmyk)
{
    struct Case {
        const char *name;
        QStringList options;
        int tolerance = 3;
    };
    const Case cases[] = {
        {"baseline.jpg", {"-quality", "95"}},
        {"progressive.JPG", {"-quality", "95", "-interlace", "JPEG"}},
        {"grey.jpg", {"-quality", "95", "-colorspace", "Gray"}},
        {"cmyk.jpg", {"-quality", "95", "-colorspace", "CMYK"}},
        {"baseline.jif", {"-quality", "95"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = target(QString::fromLatin1(c.name));
        // The "JPEG:" prefix settles the format even for the ".jif" name.
        ASSERT_TRUE(convert(QStringList{source(QStringLiteral("smooth.ppm"))} + c.options +
                            QStringList{QStringLiteral("JPEG:") + path}));
        // What the file holds, as ImageMagick decodes it; decoders differ
        // by a step or two in their rounding.
        const QString decoded = path + QStringLiteral(".ppm");
        // Grey and CMYK files are brought to sRGB here, so all of them can be compared as RGB.
        // Comparing with this copy and not with smooth keeps the loss of JPEG itself out of the
        // tolerance.
        ASSERT_TRUE(convert({path, QStringLiteral("-colorspace"), QStringLiteral("sRGB"), decoded}));
        expectShown(path, QImage(decoded).convertToFormat(QImage::Format_RGB32), c.tolerance);
    }
}

TEST_F(PictureFormats, PicturesTooLargeToDecodeFailWithoutAllocating)
{
    // Headers that claim far more pixels than any memory holds.
    QByteArray bmp = readFile(target(QStringLiteral("none")));
    // The file "none" was never written, so bmp starts empty and the buffer fills it with a bitmap
    // to patch.
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    pattern.save(&buffer, "BMP");
    // Width and height now claim 3.6 billion pixels, while the pixel data stays that of the small
    // picture.
    le::store32(bmp, 18, 60000);
    le::store32(bmp, 22, 60000);
    const QString bmpBomb = target(QStringLiteral("bomb.bmp"));
    writeFile(bmpBomb, bmp);

    const QString jpeg = target(QStringLiteral("small.jpg"));
    ASSERT_TRUE(convert({source(QStringLiteral("smooth.ppm")), jpeg}));
    QByteArray jpegBytes = readFile(jpeg);
    // FF C0 opens the frame header of a baseline JPEG. If it is missing, indexOf gives -1 and the
    // check below stops the test before anything is patched.
    const qsizetype sof = jpegBytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // Past the marker, a two-byte length and one byte of precision come height and then width,
    // high byte first.
    qToBigEndian<quint16>(60000, jpegBytes.data() + sof + 5);
    qToBigEndian<quint16>(60000, jpegBytes.data() + sof + 7);
    const QString jpegBomb = target(QStringLiteral("bomb.jpg"));
    writeFile(jpegBomb, jpegBytes);

    const QString gif = target(QStringLiteral("small.gif"));
    ASSERT_TRUE(convert({source(QStringLiteral("colours16.ppm")), gif}));
    QByteArray gifBytes = readFile(gif);
    // Bytes 6 and 8 hold the size of the GIF's logical screen; the frame's own size is left as it
    // was.
    le::store16(gifBytes, 6, 65000);
    le::store16(gifBytes, 8, 65000);
    const QString gifBomb = target(QStringLiteral("bomb.gif"));
    writeFile(gifBomb, gifBytes);

    for (const QString &bomb : {bmpBomb, jpegBomb, gifBomb}) {
        SCOPED_TRACE(bomb.toStdString());
        // Each oversized file must add exactly one message, the reverse of what expectShown asks.
        const qsizetype before = ui.messages().size();
        ui.viewer().ImageTextPrint(bomb);
        EXPECT_EQ(ui.messages().size(), before + 1);
    }
}

} // namespace
