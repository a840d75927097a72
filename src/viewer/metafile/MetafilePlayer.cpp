#include "MetafilePlayer.h"

#include "EmfPlayer.h"
#include "WmfPlayer.h"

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
