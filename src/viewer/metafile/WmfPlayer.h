#pragma once

#include <optional>
#include <stop_token>

#include <QByteArrayView>
#include <QImage>

namespace metafile {

bool looksLikeWmf(QByteArrayView bytes);

// Plays a Windows metafile, with or without the placeable header; nothing
// when it is damaged or its size is unknown.
std::optional<QImage> playWmf(QByteArrayView bytes, std::stop_token stop = {});

} // namespace metafile
