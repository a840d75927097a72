#pragma once

#include <optional>
#include <stop_token>

#include <QByteArrayView>
#include <QImage>

namespace metafile {

bool looksLikeEmf(QByteArrayView bytes);

// Plays an enhanced metafile (the GDI records of a dual EMF+ file too);
// nothing when it is damaged.
std::optional<QImage> playEmf(QByteArrayView bytes, std::stop_token stop = {});

} // namespace metafile
