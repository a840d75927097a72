/*
 * Hands the bytes to the EMF player if they look like EMF, else to the WMF one; anything else
 * gives nothing.
 */
#include "viewer/metafile/MetafilePlayer.h"

#include "viewer/metafile/EmfPlayer.h"
#include "viewer/metafile/WmfPlayer.h"

namespace metafile {

std::optional<QImage> render(const QByteArray &bytes, std::stop_token stop)
{
    if (looksLikeEmf(bytes))
        return playEmf(bytes, std::move(stop));
    if (looksLikeWmf(bytes))
        return playWmf(bytes, std::move(stop));
    return std::nullopt;
}

} // namespace metafile
