#include "MetafilePlayer.h"

namespace metafile {

std::optional<QImage> render(const QByteArray &bytes)
{
    Q_UNUSED(bytes);
    return std::nullopt;
}

} // namespace metafile
