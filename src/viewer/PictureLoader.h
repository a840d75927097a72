#pragma once

#include <optional>
#include <stop_token>

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes the viewer's picture files: BMP and DIB, ICO and CUR, JPEG, GIF
// (their first image) and Windows metafiles. The bytes come from any file
// the user selects, so the decoders are bounded in what they may allocate.
namespace PictureLoader {

// The largest picture file read, and the largest decoded picture.
constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
constexpr int MaxPictureMegabytes = 256;

// The file's picture; nothing when it cannot be read or decoded, or is too
// large. A metafile's playback ends early, with nothing, once stop is
// requested. Safe on any thread.
std::optional<QImage> LoadPicture(const QString &path, std::stop_token stop = {});
// Whether the file at path is a metafile by its name: its playback may take
// seconds where a raster picture decodes in milliseconds.
bool IsMetafile(const QString &path);

} // namespace PictureLoader
