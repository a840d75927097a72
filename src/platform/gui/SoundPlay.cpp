#include "platform/gui/SoundPlay.h"

#include <memory>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

#include "platform/FileAccess.h"
#include "platform/gui/WaveReader.h"

namespace platform {
namespace {

constexpr std::uint32_t drainMs = 200;

// The sound output reads only plain 16-bit PCM exactly, so every file is
// converted first and handed over as a temporary file of that form.
std::unique_ptr<QTemporaryFile> pcm16CopyOf(const QString &path, std::uint32_t silenceMs)
{
    auto file = openRegularFile(path);
    if (!file)
        return nullptr;
    const auto bytes = file->readAll();
    if (!bytes)
        return nullptr;
    const auto pcm = waveToPcm16(std::span(reinterpret_cast<const std::uint8_t *>(bytes->constData()),
                                            size_t(bytes->size())),
                                 silenceMs);
    if (!pcm)
        return nullptr;
    auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/vemo-sound-XXXXXX.wav"));
    if (!copy->open() || copy->write(reinterpret_cast<const char *>(pcm->data()), qint64(pcm->size()))
                             != qint64(pcm->size())
        || !copy->flush())
        return nullptr;
    return copy;
}

class SoundPlayer {
public:
    bool isPlaying() const { return m_effect && m_active; }

    void stop()
    {
        // Deleted from the event loop, after whatever it is doing now.
        if (m_effect) {
            m_effect->stop();
            m_effect->deleteLater();
            m_effect = nullptr;
        }
        m_active = false;
        m_copy.reset();
    }

    bool play(const QString &path, bool loop)
    {
        stop();
        // Without an output QSoundEffect claims to play forever.
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull())
            return false;
        // The output stops before its buffer has drained, which cuts about
        // 100 ms off the end of a sound played once; a loop only ends on stop.
        auto copy = pcm16CopyOf(path, loop ? 0 : drainMs);
        if (!copy)
            return false;
        m_copy = std::move(copy);
        // Owned by the application, so that it goes before the audio system.
        m_effect = new QSoundEffect(output, QCoreApplication::instance());
        m_active = true;
        m_started = false;
        QSoundEffect *effect = m_effect;
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [this, effect] {
            if (effect != m_effect)
                return;
            if (effect->isPlaying())
                m_started = true;
            else if (m_started)
                m_active = false;
        });
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [this, effect] {
            if (effect == m_effect && effect->status() == QSoundEffect::Error)
                m_active = false;
        });
        effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
        effect->setSource(QUrl::fromLocalFile(m_copy->fileName()));
        effect->play();
        return true;
    }

private:
    QPointer<QSoundEffect> m_effect;
    std::unique_ptr<QTemporaryFile> m_copy;
    bool m_active = false;  // started and not yet ended
    bool m_started = false; // the effect has reported playing
};

SoundPlayer &player()
{
    static SoundPlayer instance;
    return instance;
}

} // namespace

int sndPlaySound(const std::optional<QString> &soundName, quint32 flags)
{
    if (!soundName) {
        player().stop();
        return 1;
    }
    if ((flags & SND_NOSTOP) && player().isPlaying())
        return 0;
    return player().play(*soundName, flags & SND_LOOP) ? 1 : 0;
}

bool isSoundPlaying() { return player().isPlaying(); }

} // namespace platform
