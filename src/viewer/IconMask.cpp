/*
 * Finds the 1-bit AND mask of an icon file's first entry and clears the pixels it marks.
 * firstMaskPlace works out offset and size from the directory and bitmap header, and
 * applyFirstEntryMask checks both against the image and the file before it reads a mask byte.
 */
#include "viewer/IconMask.h"

#include <algorithm>
#include <optional>

#include "platform/LittleEndian.h"

namespace IconMask {
namespace {

constexpr qint64 DirectorySize = 6;
constexpr qint64 EntrySize = 16;
constexpr qint64 InfoHeaderSize = 40;

struct MaskPlace {
    qint64 offset = 0;
    int width = 0;
    int height = 0;
};

// Rows are padded to whole 32-bit units: 32 one-bit pixels take 4 bytes, 33 take 8.
qint64 rowBytes(qint64 width, qint64 bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// Where the first entry's mask lies, read the way Qt reads the entry itself.
std::optional<MaskPlace> firstMaskPlace(QByteArrayView file)
{
    if (file.size() < DirectorySize + EntrySize || le::u16(file, 0) != 0 || le::u16(file, 4) == 0)
        return std::nullopt;
    const quint16 type = le::u16(file, 2);
    if (type != 1 && type != 2)
        return std::nullopt;
    const auto *entry = reinterpret_cast<const uchar *>(file.data() + DirectorySize);
    const qint64 image = le::u32(file, DirectorySize + 12);
    // In a file shorter than the header the right side is negative, so every offset is refused.
    if (image > file.size() - InfoHeaderSize || le::u32(file, image) != InfoHeaderSize)
        return std::nullopt; // a PNG entry, another header, or none
    const qint64 headerWidth = qint32(le::u32(file, image + 4));
    const qint64 headerHeight = qint32(le::u32(file, image + 8));
    quint16 bits = le::u16(file, image + 14);
    if (bits == 0)
        bits = le::u16(file, DirectorySize + 6);
    if (bits >= 32 || bits == 0)
        return std::nullopt; // alpha of its own
    const quint32 used = le::u32(file, image + 32);
    const qint64 colours = bits <= 8 ? (used ? qint64(used) : qint64(1) << bits) : 0;
    MaskPlace place;
    place.width = entry[0] ? entry[0] : int(std::clamp<qint64>(headerWidth, 0, 65536));
    // The header's height counts the colour rows and the mask rows together, hence the half.
    place.height = entry[1] ? entry[1] : int(std::clamp<qint64>(headerHeight / 2, 0, 65536));
    // A 16 × 16 entry of 4 bits at offset 22 with a full palette has its mask at 22 + 40 + 64 +
    // 128 = 254.
    place.offset = image + InfoHeaderSize + colours * 4 + rowBytes(place.width, bits) * place.height;
    return place;
}

} // namespace

void applyFirstEntryMask(QImage &image, QByteArrayView file)
{
    const std::optional<MaskPlace> place = firstMaskPlace(file);
    if (!place || place->width != image.width() || place->height != image.height() || image.isNull())
        return;
    const qint64 stride = rowBytes(place->width, 1);
    if (place->offset > file.size() || stride * place->height > file.size() - place->offset)
        return;
    // The loop writes 32-bit pixels with alpha, so the format must be settled before scanLine is
    // used.
    image.convertTo(QImage::Format_ARGB32);
    // Rows run from the bottom up; a set bit lets the background show.
    const auto *mask = reinterpret_cast<const uchar *>(file.data() + place->offset);
    for (int y = 0; y < place->height; ++y) {
        const uchar *row = mask + (place->height - 1 - y) * stride;
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < place->width; ++x) {
            if (row[x / 8] & (0x80 >> (x % 8)))
                pixels[x] = qRgba(0, 0, 0, 0);
        }
    }
}

} // namespace IconMask
