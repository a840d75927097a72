/*
 * Fits a natural size into the side and pixel caps, keeping its proportions.
 */
#include "viewer/metafile/PlaybackLimits.h"

#include <cmath>

namespace metafile {

std::optional<QSize> pictureSize(QSizeF natural)
{
    const double w = natural.width(), h = natural.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0.5 || h < 0.5)
        return std::nullopt;
    double scale = std::min({1.0, MaxPictureSide / w, MaxPictureSide / h});
    // 8192 by 8192 is halved by the side cap, still has too many pixels, and ends as 2896 by 2896.
    scale = std::min(scale, std::sqrt(double(MaxPicturePixels) / (w * h)));
    return QSize(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
}

} // namespace metafile
