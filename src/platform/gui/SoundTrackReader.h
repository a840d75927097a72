#pragma once

#include <memory>

#include <QByteArray>
#include <QtGlobal>

namespace platform {

// The first sound track of a media file that libavcodec decodes, read as
// interleaved 16-bit PCM from any time on. libavcodec takes what the
// container's header says of the track (IMA ADPCM's bits per sample, which
// GStreamer's own decoder is not given), so tracks the media player cannot
// play are read here.
class SoundTrackReader {
public:
    // Nothing when the file has no track libavcodec decodes. rawPath: the
    // path's bytes on disk.
    static std::unique_ptr<SoundTrackReader> open(const QByteArray &rawPath);
    ~SoundTrackReader();
    SoundTrackReader(const SoundTrackReader &) = delete;
    SoundTrackReader &operator=(const SoundTrackReader &) = delete;

    int sampleRate() const;
    int channels() const;
    // Reading goes on from the first sample at or after the time.
    bool seek(qint64 milliseconds);
    // Up to maxBytes more PCM, whole sample frames; empty at the end.
    QByteArray read(qint64 maxBytes);

private:
    struct Decoder;
    explicit SoundTrackReader(std::unique_ptr<Decoder> decoder);
    bool decodeMore();
    void appendFrame();

    std::unique_ptr<Decoder> m_decoder;
    QByteArray m_pending;
    // Samples before this one (counted from the track's start) are skipped.
    qint64 m_skipBefore = 0;
    bool m_ended = false;
};

} // namespace platform
