#include "viewer/metafile/MetafilePlayer.h"

#include "viewer/metafile/EmfPlayer.h"
#include "viewer/metafile/WmfPlayer.h"

namespace metafile {

std::optional<QImage> render(const QByteArray &bytes)
{
    if (looksLikeEmf(bytes))
        return playEmf(bytes);
    if (looksLikeWmf(bytes))
        return playWmf(bytes);
    return std::nullopt;
}

} // namespace metafile
