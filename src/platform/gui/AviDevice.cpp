#include "platform/gui/AviDevice.h"

#include <cmath>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <QWidget>

#include "platform/gui/SoundTrackPlayer.h"

namespace platform {
namespace {

constexpr int stallCheckMs = 500;
constexpr int stallLimitMs = 2000;

} // namespace

AviDevice::AviDevice(RegularFile file, const VideoFileInfo &info, QWidget *parent)
    : m_file(std::move(file)), m_info(info)
{
    m_video = new QVideoWidget(parent);
    // Read out as the area it fills.
    if (parent)
        m_video->setAccessibleName(parent->accessibleName());
    m_player = new QMediaPlayer(this);
    m_player->setVideoOutput(m_video.data());
    // A video's own sound track plays with it.
    m_player->setAudioOutput(new QAudioOutput(m_player));
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            m_heldFrame = m_info.frames;
            if (m_ownSound)
                m_ownSound->pause(millisecondsOf(m_heldFrame));
        } else if (status == QMediaPlayer::InvalidMedia) {
            fail();
        } else if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
            takeOwnSoundIfNeeded();
        }
    });
    // The player stays "playing" after a decoding error; the device stops.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { fail(); });
    // Some damaged files stall the player without an error: "playing" with
    // a position that never moves.
    m_stallCheck = new QTimer(this);
    m_stallCheck->setInterval(stallCheckMs);
    connect(m_stallCheck, &QTimer::timeout, this, &AviDevice::checkForStall);
    m_stallCheck->start();
    // The descriptor's own path names the file whatever bytes its name holds.
    m_player->setSource(QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(m_file.descriptor())));
    // Paused at the start shows the first frame.
    m_player->pause();
    m_video->show();
}

AviDevice::~AviDevice()
{
    m_ownSound.reset();
    m_player->stop();
    if (m_video) {
        m_player->setVideoOutput(nullptr);
        delete m_video.data();
    }
}

qint64 AviDevice::frameAt(qint64 milliseconds) const
{
    const double frame = std::floor(double(milliseconds) * m_info.framesPerSecond / 1000.0 + 1e-6);
    return std::clamp<qint64>(qint64(frame), 0, m_info.frames);
}

qint64 AviDevice::millisecondsOf(qint64 frame) const
{
    return qint64(std::llround(double(frame) * 1000.0 / m_info.framesPerSecond));
}

void AviDevice::checkForStall()
{
    const qint64 now = m_player->position();
    if (!isPlaying() || now != m_lastPosition) {
        m_lastPosition = now;
        m_stalledChecks = 0;
        return;
    }
    if (++m_stalledChecks * stallCheckMs >= stallLimitMs)
        fail();
}

void AviDevice::fail()
{
    if (m_failed)
        return;
    m_failed = true;
    holdCurrentFrame();
    if (m_ownSound)
        m_ownSound->pause(millisecondsOf(m_heldFrame));
    m_player->stop();
}

void AviDevice::takeOwnSoundIfNeeded()
{
    if (m_soundDecided)
        return;
    m_soundDecided = true;
    if (m_player->hasAudio())
        return;
    m_ownSound = SoundTrackPlayer::open(QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_file.descriptor()));
    if (m_ownSound && isPlaying())
        m_ownSound->playFrom(m_player->position());
}

void AviDevice::holdCurrentFrame() { m_heldFrame = frameAt(m_player->position()); }

void AviDevice::play()
{
    // At the end there is nothing left to play until a seek.
    if (m_failed || isPlaying() || m_heldFrame >= m_info.frames)
        return;
    if (frameAt(m_player->position()) != m_heldFrame)
        m_player->setPosition(millisecondsOf(m_heldFrame));
    if (m_video)
        m_video->show();
    m_player->play();
    if (m_ownSound)
        m_ownSound->playFrom(millisecondsOf(m_heldFrame));
}

void AviDevice::stop()
{
    if (!isPlaying())
        return;
    holdCurrentFrame();
    if (m_ownSound)
        m_ownSound->pause(millisecondsOf(m_heldFrame));
    // Paused, not stopped: the player would go back to the start.
    m_player->pause();
}

void AviDevice::seekToFrame(qint64 frame)
{
    if (isPlaying()) {
        m_player->pause();
        if (m_ownSound)
            m_ownSound->pause(m_player->position());
    }
    m_heldFrame = std::clamp<qint64>(frame, 0, m_info.frames);
    m_player->setPosition(millisecondsOf(m_heldFrame));
}

void AviDevice::placeWindow(const QRect &rect)
{
    if (m_video)
        m_video->setGeometry(rect);
}

bool AviDevice::isPlaying() const { return !m_failed && m_player->playbackState() == QMediaPlayer::PlayingState; }

qint64 AviDevice::position() const { return isPlaying() ? frameAt(m_player->position()) : m_heldFrame; }

} // namespace platform
