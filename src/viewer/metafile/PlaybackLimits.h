#pragma once

#include <optional>
#include <stop_token>

#include <QElapsedTimer>
#include <QSize>
#include <QSizeF>

// Bounds that keep a hostile file from costing more than a picture may.
namespace metafile {

constexpr int MaxPictureSide = 4096;
constexpr qint64 MaxPicturePixels = 8 * 1024 * 1024;
constexpr qint64 MaxBitmapSide = 32768;
constexpr qint64 MaxBitmapPixels = 16 * 1024 * 1024;
constexpr qint64 MaxRecords = 1000000;
constexpr qint64 MaxPlaybackMilliseconds = 3000;
// The pixels of the pattern brushes the object table holds at a time.
constexpr qint64 MaxPatternPixels = 16 * 1024 * 1024;
constexpr qint64 MaxPointsPerRecord = 1000000;
// Outline elements times the picture rows they span: what filling or
// stroking a path costs Qt at worst (every edge crossing every row), about
// a second at most.
constexpr double MaxPathWork = 3e7;
// More characters than a picture's width holds pixels is no text to read.
constexpr qint64 MaxTextCharacters = 8192;

// The picture size for a natural size in pixels: scaled down to fit the
// caps, nothing when the size is empty or not a number.
std::optional<QSize> pictureSize(QSizeF natural);

// Counts records and time; a playback that runs out of either, or is asked
// to stop (another file is shown now), has failed.
class PlaybackBudget {
public:
    explicit PlaybackBudget(std::stop_token stop = {}) : m_stop(std::move(stop)) { m_timer.start(); }
    bool spend()
    {
        ++m_records;
        return m_records <= MaxRecords && inTime();
    }
    // For a record whose drawing may take long (many points, a bitmap).
    bool inTime() const { return !m_stop.stop_requested() && m_timer.elapsed() <= MaxPlaybackMilliseconds; }

private:
    QElapsedTimer m_timer;
    std::stop_token m_stop;
    qint64 m_records = 0;
};

} // namespace metafile
