// Feeds any bytes as an icon file to the mask reader, with a picture of the
// size the first directory entry names, so that the mask is applied too.
#include <cstddef>
#include <cstdint>

#include <QImage>

#include "viewer/IconMask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char *>(data), qsizetype(size));
    const int width = size > 6 && data[6] ? data[6] : 1;
    const int height = size > 7 && data[7] ? data[7] : 1;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    IconMask::applyFirstEntryMask(image, file);
    return 0;
}
