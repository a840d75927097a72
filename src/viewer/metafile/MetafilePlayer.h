#pragma once

#include <optional>
#include <stop_token>

#include <QByteArray>
#include <QImage>

// Plays Windows metafiles (WMF, with or without the placeable header, and
// EMF) onto a picture of their own size. The bytes come from untrusted files.
namespace metafile {

// The picture the file draws, at its natural size in screen pixels; nothing
// when the bytes are not a metafile this player reads, are damaged, or stop
// is requested before it is done. Safe on any thread.
std::optional<QImage> render(const QByteArray &bytes, std::stop_token stop = {});

} // namespace metafile
