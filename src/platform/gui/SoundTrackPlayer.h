#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QtGlobal>

class QAudioSink;
class QIODevice;
class QTimer;

namespace platform {

class SoundTrackReader;

// Plays a video's sound track that the media player has no decoder for,
// read by SoundTrackReader, through the default sound output from a given
// time on, beside the player's picture.
class SoundTrackPlayer : public QObject {
public:
    // Nothing when the file has no track libavcodec decodes, or no output.
    static std::unique_ptr<SoundTrackPlayer> open(const QByteArray &rawPath);
    ~SoundTrackPlayer() override;

    // Goes on from a pause at the same place, else starts there afresh.
    void playFrom(qint64 milliseconds);
    // Holds the sound at the time the picture holds.
    void pause(qint64 milliseconds);

private:
    explicit SoundTrackPlayer(std::unique_ptr<SoundTrackReader> reader);
    // Tops the output's buffer up from the track.
    void feed();

    std::unique_ptr<SoundTrackReader> m_reader;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_output = nullptr;
    QTimer *m_feed = nullptr;
    // Read from the track, not yet taken by the output.
    QByteArray m_pending;
    qint64 m_pausedAt = -1;
};

} // namespace platform
