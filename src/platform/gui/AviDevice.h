#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QRect>

#include "platform/FileAccess.h"
#include "platform/gui/VideoFileInfo.h"

class QMediaPlayer;
namespace platform {
class SoundTrackPlayer;
}
class QTimer;
class QVideoWidget;
class QWidget;

namespace platform {

// One open AVI file: a player whose video widget sits in a parent widget.
// Positions count frames from 0 to the length; the position stays where a
// stop or seek left it until playback moves it again. A file the player
// cannot decode opens, shows nothing and never plays. A sound track the
// player has no decoder for (IMA ADPCM, common in AVIs) plays through our
// own decoder beside it.
class AviDevice : public QObject {
public:
    // Takes the opened file; parent may be null for a window of its own.
    AviDevice(RegularFile file, const VideoFileInfo &info, QWidget *parent);
    ~AviDevice() override;

    void play();
    void stop();
    void seekToFrame(qint64 frame);
    void placeWindow(const QRect &rect);

    bool isPlaying() const;
    qint64 position() const;
    qint64 length() const { return m_info.frames; }

private:
    qint64 frameAt(qint64 milliseconds) const;
    qint64 millisecondsOf(qint64 frame) const;
    void holdCurrentFrame();
    // What cannot be decoded plays no more; the position stays.
    void fail();
    void checkForStall();
    // Once the player knows what it can play: our own sound where it has none.
    void takeOwnSoundIfNeeded();

    RegularFile m_file;
    VideoFileInfo m_info;
    QMediaPlayer *m_player = nullptr;
    QPointer<QVideoWidget> m_video;
    qint64 m_heldFrame = 0;
    bool m_failed = false;
    QTimer *m_stallCheck = nullptr;
    qint64 m_lastPosition = -1;
    int m_stalledChecks = 0;
    bool m_soundDecided = false;
    std::unique_ptr<SoundTrackPlayer> m_ownSound;
};

} // namespace platform
