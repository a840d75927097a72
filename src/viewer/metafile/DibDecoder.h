#pragma once

#include <optional>

#include <QByteArrayView>
#include <QImage>

#include "viewer/metafile/GdiObjects.h"

// Bitmaps inside metafile records. Headers come from untrusted files: every
// size is checked against the bytes at hand, and the pixel count is capped.
namespace metafile {

enum ColorUsage : quint32 { DibRgbColors = 0, DibPalColors = 1 };

struct DibSource {
    QByteArrayView info; // the BITMAPINFO: header, masks and colour table
    QByteArrayView bits;
    quint32 colorUsage = DibRgbColors;
    const Palette *palette = nullptr; // for DIB_PAL_COLORS
    bool keepAlpha = false; // 32-bit pixels are opaque unless blended
};

// nullopt when the header lies about the bytes, or the kind is not read.
std::optional<QImage> decodeDib(const DibSource &source);

// A DIB with its header, colour table and bits in one run (WMF records).
std::optional<QImage> decodePackedDib(QByteArrayView packed, quint32 colorUsage, const Palette *palette);

// A device-dependent Bitmap16 (header then bits); 1-bit pixels take the
// foreground colour for 0 and the background colour for 1, as GDI maps them.
std::optional<QImage> decodeBitmap16(QByteArrayView header, QByteArrayView bits, QColor foreground,
                                     QColor background);

} // namespace metafile
