#pragma once

#include <optional>

#include <QByteArray>
#include <QtGlobal>

// Frame count and rate of a video file's first video stream, read by
// libavformat from the container's header (Qt's player reports no rate for
// some AVIs). Nothing when the file is no video libavformat can open.
namespace platform {

struct VideoFileInfo {
    qint64 frames = 0;
    double framesPerSecond = 0;
};

// rawPath: the path's bytes on disk.
std::optional<VideoFileInfo> readVideoFileInfo(const QByteArray &rawPath);

} // namespace platform
