#pragma once

#include <QByteArrayView>
#include <QImage>

// Qt's icon reader drops the AND mask of entries of fewer than 32 bits per
// pixel, so icons and cursors would show their transparent parts black.
namespace IconMask {

// Makes the pixels of image that the AND mask of the file's first entry
// marks transparent; image is that entry as Qt decoded it. Leaves image as it
// is when the entry has no such mask (32-bit or PNG entries) or the bytes do
// not hold one of image's size. The bytes come from untrusted files.
void applyFirstEntryMask(QImage &image, QByteArrayView file);

} // namespace IconMask
