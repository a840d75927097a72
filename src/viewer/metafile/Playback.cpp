/*
 * Holds the drawing and set-up steps shared by the EMF and WMF players.
 */
#include "viewer/metafile/Playback.h"

namespace metafile {

bool Playback::drawDecodedDib(const std::optional<QImage> &bitmap, QRectF source, QRectF dest, quint32 rop)
{
    if (!bitmap)
        return false;
    if (bitmap->isNull())
        return true;
    // Turns a row counted from the bottom into one from the top: in a bitmap 100 high, y 10 with
    // height 20 starts at row 70.
    const double top = bitmap->height() - source.y() - source.height();
    m_canvas.drawBitmap(*bitmap, QRectF(source.x(), top, source.width(), source.height()), dest, rop);
    return m_budget.inTime();
}

std::optional<QImage> blankPicture(QSizeF natural)
{
    const auto size = pictureSize(natural);
    if (!size)
        return std::nullopt;
    QImage image(*size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    return image;
}

} // namespace metafile
