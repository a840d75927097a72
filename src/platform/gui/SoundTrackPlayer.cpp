#include "platform/gui/SoundTrackPlayer.h"

#include <cstdlib>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include "platform/gui/SoundTrackReader.h"

namespace platform {
namespace {

// The output's buffer, and how often it is topped up: the sound starts and
// stops with the picture.
constexpr qint64 BufferMicroseconds = 200'000;
constexpr int FeedIntervalMs = 20;
// A pause and a play this close together are one place in the track.
constexpr qint64 SamePlaceMs = 60;

} // namespace

std::unique_ptr<SoundTrackPlayer> SoundTrackPlayer::open(const QByteArray &rawPath)
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        return nullptr;
    std::unique_ptr<SoundTrackReader> reader = SoundTrackReader::open(rawPath);
    if (!reader)
        return nullptr;
    return std::unique_ptr<SoundTrackPlayer>(new SoundTrackPlayer(std::move(reader)));
}

SoundTrackPlayer::SoundTrackPlayer(std::unique_ptr<SoundTrackReader> reader) : m_reader(std::move(reader))
{
    QAudioFormat format;
    format.setSampleRate(m_reader->sampleRate());
    format.setChannelCount(m_reader->channels());
    format.setSampleFormat(QAudioFormat::Int16);
    m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
    m_sink->setBufferSize(format.bytesForDuration(BufferMicroseconds));
    m_feed = new QTimer(this);
    m_feed->setInterval(FeedIntervalMs);
    connect(m_feed, &QTimer::timeout, this, &SoundTrackPlayer::feed);
}

SoundTrackPlayer::~SoundTrackPlayer()
{
    m_feed->stop();
    m_sink->stop();
}

void SoundTrackPlayer::playFrom(qint64 milliseconds)
{
    const bool samePlace = std::abs(milliseconds - m_pausedAt) <= SamePlaceMs;
    if (!m_output || !samePlace) {
        m_pending.clear();
        if (!m_reader->seek(milliseconds))
            return;
    }
    // One output for the device's life: Qt's sound output, once stopped or
    // reset, takes most of a second to sound again. At another place what
    // it still holds of the old one plays first, a buffer's length.
    if (!m_output) {
        m_output = m_sink->start();
        if (!m_output)
            return;
    } else {
        m_sink->resume();
    }
    feed();
    m_feed->start();
}

void SoundTrackPlayer::feed()
{
    if (!m_output)
        return;
    const qint64 room = m_sink->bytesFree();
    if (room <= 0)
        return;
    if (m_pending.isEmpty())
        m_pending = m_reader->read(room);
    if (m_pending.isEmpty()) {
        // The end: what is buffered plays out.
        m_feed->stop();
        return;
    }
    const qint64 written = m_output->write(m_pending);
    if (written > 0)
        m_pending.remove(0, written);
}

void SoundTrackPlayer::pause(qint64 milliseconds)
{
    m_feed->stop();
    m_pausedAt = milliseconds;
    if (m_sink->state() == QAudio::ActiveState || m_sink->state() == QAudio::IdleState)
        m_sink->suspend();
}

} // namespace platform
