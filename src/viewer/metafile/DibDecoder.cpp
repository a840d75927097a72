/*
 * Turns the device-independent bitmaps and Bitmap16 pictures carried by metafile records into
 * QImages. readHeader() brings the header variants into one DibHeader with its colours resolved to
 * RGB, and decodeDib() then picks a decoder by compression: plain rows, run-length codes or an
 * embedded image file. A packed DIB is split at the length its header works out to and takes the
 * same path, while Bitmap16 has its own header and row loop. Failures come back as nullopt, and
 * sizes are held to the budget before pixels are allocated.
 */
#include "viewer/metafile/DibDecoder.h"

#include <bit>
#include <span>

#include <QBuffer>
#include <QImageReader>

#include "viewer/metafile/PlaybackLimits.h"
#include "viewer/metafile/RecordReader.h"
#include "platform/LittleEndian.h"

namespace metafile {
namespace {

enum Compression : quint32 { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiJpeg = 4, BiPng = 5 };

struct DibHeader {
    qint64 width = 0;
    qint64 height = 0; // negative: rows run top-down
    quint32 bitCount = 0;
    quint32 compression = BiRgb;
    quint32 masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    // Resolved to RGB whatever the colour usage was, and cut to 2^bitCount entries; empty above 8
    // bits.
    QList<QRgb> colors;
    qint64 infoLength = 0; // header, masks and colour table
};

bool fitsBudget(qint64 width, qint64 height)
{
    // The sides are tested before the product, so the multiplication works on bounded numbers.
    // Zero and negative sides fail here, and so does the -1 by -1 size of an unreadable embedded
    // image.
    return width > 0 && height > 0 && width <= MaxBitmapSide && height <= MaxBitmapSide
        && width * height <= MaxBitmapPixels;
}

std::optional<QList<QRgb>> readColorTable(RecordReader &r, qint64 offset, qint64 count, qint64 entrySize,
                                          quint32 usage, const Palette *palette)
{
    if (!r.has(offset, count * entrySize))
        return std::nullopt;
    QList<QRgb> colors;
    colors.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = offset + i * entrySize;
        if (usage == DibPalColors) {
            const quint16 index = r.u16(at);
            // An index past the palette's end, or no palette at all, gives black instead of
            // failing the bitmap.
            const bool known = palette && index < palette->entries.size();
            colors.append(known ? palette->entries[index] : qRgb(0, 0, 0));
        } else {
            // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is skipped.
            colors.append(qRgb(r.u8(at + 2), r.u8(at + 1), r.u8(at)));
        }
    }
    return colors;
}

std::optional<DibHeader> readHeader(QByteArrayView info, quint32 usage, const Palette *palette)
{
    RecordReader r(info);
    DibHeader h;
    const quint32 size = r.u32(0);
    qint64 tableAt = size;
    qint64 entrySize = 4;
    qint64 used = 0;
    // The 12-byte header has 16-bit sides and 3-byte colours, and no fields for compression or
    // colour count, so those keep their defaults.
    if (size == 12) {
        h.width = r.u16(4);
        h.height = r.u16(6);
        h.bitCount = r.u16(10);
        entrySize = 3;
    } else if (size >= 40 && size <= 1024) {
        h.width = r.i32(4);
        h.height = r.i32(8);
        h.bitCount = r.u16(14);
        h.compression = r.u32(16);
        used = r.u32(32);
        if (h.compression == BiBitfields) {
            for (int i = 0; i < 3; ++i)
                h.masks[i] = r.u32(40 + 4 * i);
            if (size >= 56)
                h.masks[3] = r.u32(52);
            if (size == 40)
                tableAt += 12; // the masks follow a plain header
        }
    } else {
        return std::nullopt;
    }
    if (!r.ok() || h.height == std::numeric_limits<qint32>::min())
        return std::nullopt;
    if (usage == DibPalColors)
        entrySize = 2;
    const qint64 maxColors = h.bitCount <= 8 ? (qint64(1) << h.bitCount) : 0;
    // Up to 8 bits, a count of 0 means a full table, 256 entries at 8 bits. Above that the table
    // is optional and is as long as the header says.
    const qint64 count = h.bitCount <= 8 ? (used == 0 ? maxColors : used) : used;
    if (count > 65536)
        return std::nullopt;
    auto colors = readColorTable(r, tableAt, count, entrySize, usage, palette);
    if (!colors)
        return std::nullopt;
    h.colors = std::move(*colors);
    // Entries the pixels cannot address are dropped, but infoLength still counts them because the
    // bits start after the stored table. A 24-bit bitmap with a 40-byte header and 16 colours
    // keeps none of them and has infoLength 40 + 64 = 104.
    if (h.colors.size() > maxColors)
        h.colors.resize(maxColors);
    h.infoLength = tableAt + count * entrySize;
    return h;
}

int maskShift(quint32 mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

// Scales a masked field to 0..255. Mask 0x07E0 has shift 5 and max 63, so a field of 32 gives 32 *
// 255 / 63 = 129. A zero mask returns early, which also avoids dividing by zero.
int maskValue(quint32 pixel, quint32 mask)
{
    if (mask == 0)
        return 0;
    const quint32 max = mask >> maskShift(mask);
    return int(quint64((pixel & mask) >> maskShift(mask)) * 255 / max);
}

QRgb paletteColor(const DibHeader &h, quint32 index)
{
    return index < quint32(h.colors.size()) ? h.colors[index] : qRgb(0, 0, 0);
}

QRgb pixelAt(const DibHeader &h, std::span<const uchar> row, size_t x, bool keepAlpha)
{
    switch (h.bitCount) {
    // Leftmost pixels sit in the highest bits: x = 10 reads bit 5 of row[1], and for 4-bit pixels
    // an even x takes the upper half of its byte.
    case 1: return paletteColor(h, (row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return paletteColor(h, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    case 8: return paletteColor(h, row[x]);
    case 16: {
        const quint32 v = le::u16(row, 2 * x);
        if (h.compression == BiBitfields)
            return qRgb(maskValue(v, h.masks[0]), maskValue(v, h.masks[1]), maskValue(v, h.masks[2]));
        // Without masks a channel has five bits and the top bit is ignored: 31 becomes 255, 16
        // becomes 131.
        return qRgb(maskValue(v, 0x7C00), maskValue(v, 0x03E0), maskValue(v, 0x001F));
    }
    case 24: return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case 32: {
        const quint32 v = le::u32(row, 4 * x);
        const uchar *p = row.data() + 4 * x;
        if (h.compression == BiBitfields) {
            const int alpha = keepAlpha && h.masks[3] ? maskValue(v, h.masks[3]) : 255;
            return qRgba(maskValue(v, h.masks[0]), maskValue(v, h.masks[1]), maskValue(v, h.masks[2]), alpha);
        }
        return qRgba(p[2], p[1], p[0], keepAlpha ? p[3] : 255);
    }
    default: return 0;
    }
}

std::optional<QImage> decodeUncompressed(const DibHeader &h, QByteArrayView bits, bool keepAlpha)
{
    const qint64 height = std::abs(h.height);
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes.
    const qint64 stride = ((h.width * h.bitCount + 31) / 32) * 4;
    if (stride * height > bits.size())
        return std::nullopt;
    QImage image(int(h.width), int(height), keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const auto *data = reinterpret_cast<const uchar *>(bits.data());
    for (qint64 y = 0; y < height; ++y) {
        // With a positive height the bottom row is stored first, so output row 0 comes from the
        // last stored row.
        const std::span<const uchar> row(data + stride * (h.height < 0 ? y : height - 1 - y), size_t(stride));
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (qint64 x = 0; x < h.width; ++x)
            out[x] = pixelAt(h, row, size_t(x), keepAlpha);
    }
    return image;
}

// Run-length bits: pixels the runs skip stay transparent, as GDI leaves the
// destination there.
std::optional<QImage> decodeRunLength(const DibHeader &h, QByteArrayView bits)
{
    // Run-length rows run bottom-up, so a negative height is refused, and the depth must agree
    // with the compression.
    if (h.height < 0 || (h.compression == BiRle8) != (h.bitCount == 8)
        || (h.compression == BiRle4 && h.bitCount != 4))
        return std::nullopt;
    QImage image(int(h.width), int(h.height), QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    const bool four = h.compression == BiRle4;
    const auto *data = reinterpret_cast<const uchar *>(bits.data());
    const qint64 size = bits.size();
    qint64 x = 0, y = 0, i = 0;
    // x moves on even when the pixel falls outside the picture, so literal pixels past the right
    // edge are dropped without upsetting the reading position.
    auto put = [&](quint32 index) {
        if (x < h.width && y < h.height)
            reinterpret_cast<QRgb *>(image.scanLine(int(h.height - 1 - y)))[x] = paletteColor(h, index);
        ++x;
    };
    while (i + 1 < size && y < h.height) {
        const uchar count = data[i], value = data[i + 1];
        i += 2;
        if (count > 0) {
            // In 4-bit data the two halves of the byte alternate: count 5 with value 0x12 gives 1,
            // 2, 1, 2, 1.
            for (int k = 0; k < count && x < h.width; ++k)
                put(four ? (k & 1 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A jump moves the position without painting. If its two bytes are cut off, the
            // picture drawn so far is kept.
            if (i + 1 >= size)
                break;
            x += data[i];
            y += data[i + 1];
            i += 2;
        } else {
            // Literal pixels are padded to an even number of bytes: five 4-bit pixels take 3
            // bytes, and i moves on by 4.
            const qint64 length = four ? (value + 1) / 2 : value;
            if (i + length > size)
                return std::nullopt;
            for (int k = 0; k < value; ++k)
                put(four ? (k & 1 ? data[i + k / 2] & 0x0F : data[i + k / 2] >> 4) : data[i + k]);
            i += (length + 1) & ~qint64(1);
        }
    }
    return image;
}

std::optional<QImage> decodeEmbedded(QByteArrayView bits)
{
    QByteArray copy = bits.toByteArray();
    QBuffer buffer(&copy);
    QImageReader reader(&buffer);
    // The size is asked for before read(), so an oversized image is turned away before its pixels
    // are decoded.
    const QSize size = reader.size();
    if (!fitsBudget(size.width(), size.height()))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> decodeDib(const DibSource &source)
{
    const auto header = readHeader(source.info, source.colorUsage, source.palette);
    if (!header)
        return std::nullopt;
    const DibHeader &h = *header;
    // Embedded images bring their own dimensions, so this branch comes before the budget test on
    // the header's width and height.
    if (h.compression == BiJpeg || h.compression == BiPng)
        return decodeEmbedded(source.bits);
    if (!fitsBudget(h.width, std::abs(h.height)))
        return std::nullopt;
    if (h.compression == BiRle8 || h.compression == BiRle4)
        return decodeRunLength(h, source.bits);
    const bool bitfields = h.compression == BiBitfields && (h.bitCount == 16 || h.bitCount == 32);
    if (h.compression != BiRgb && !bitfields)
        return std::nullopt;
    switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        return decodeUncompressed(h, source.bits, source.keepAlpha);
    default:
        return std::nullopt;
    }
}

std::optional<QImage> decodePackedDib(QByteArrayView packed, quint32 colorUsage, const Palette *palette)
{
    const auto header = readHeader(packed, colorUsage, palette);
    if (!header || header->infoLength > packed.size())
        return std::nullopt;
    return decodeDib({packed.first(header->infoLength), packed.sliced(header->infoLength), colorUsage,
                      palette, false});
}

std::optional<QImage> decodeBitmap16(QByteArrayView header, QByteArrayView bits, QColor foreground,
                                     QColor background)
{
    RecordReader r(header);
    const qint64 width = r.i16(2), height = r.i16(4), widthBytes = r.i16(6);
    const quint8 planes = r.u8(8), bitsPixel = r.u8(9);
    if (!r.ok() || planes != 1 || !fitsBudget(width, height))
        return std::nullopt;
    // The stride comes from the header and must hold a full row: 10 one-bit pixels need widthBytes
    // of at least 2. A negative stride fails the same test.
    if ((bitsPixel != 1 && bitsPixel != 24 && bitsPixel != 32) || widthBytes * 8 < width * bitsPixel
        || widthBytes * height > bits.size())
        return std::nullopt;
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const auto *data = reinterpret_cast<const uchar *>(bits.data());
    const QRgb colors[2] = {foreground.rgb(), background.rgb()};
    for (qint64 y = 0; y < height; ++y) {
        const uchar *row = data + widthBytes * y;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            if (bitsPixel == 1)
                out[x] = colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
            else
                out[x] = qRgb(row[x * (bitsPixel / 8) + 2], row[x * (bitsPixel / 8) + 1], row[x * (bitsPixel / 8)]);
        }
    }
    return image;
}

} // namespace metafile
