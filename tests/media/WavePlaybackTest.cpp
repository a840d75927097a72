#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>

#include "MediaFixtures.h"
#include "viewer/Multimedia32.h"
#include "ViewerTestSupport.h"
#include "platform/gui/SoundPlay.h"

using MediaFixtures::SinkRecorder;

namespace {

constexpr int toneHz = 1000;
constexpr int toneMs = 400;

// The viewer's WAV panel played through the real sound server, heard at
// its monitor.
class WavePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!MediaFixtures::soundServerAnswers())
            GTEST_SKIP() << "no sound server answers";
        tone = ui.folder() + QStringLiteral("/tone.wav");
        // 400 / 1000.0 gives 0.4 seconds; dividing by an integer would give 0.
        ASSERT_TRUE(MediaFixtures::makeTone(tone, toneHz, toneMs / 1000.0));
        ui.viewer().ImageTextPrint(tone);
        ASSERT_EQ(ui.visiblePanel(), QStringLiteral("picCntWav"));
        ASSERT_TRUE(recorder.start());
        listening = true;
    }
    void press(const char *button) { QTest::mouseClick(ui.control<QPushButton>(button), Qt::LeftButton); }
    void TearDown() override
    {
        Multimedia32::StopWave();
        // So that no tail of this test's sound reaches the next one's.
        if (listening) {
            EXPECT_TRUE(recorder.waitForSilence(100, 2000));
        }
    }

    viewertest::ViewerHarness ui;
    QString tone;
    SinkRecorder recorder;
    // TearDown runs even when SetUp skips or fails part way, so this tells it whether the recorder
    // was started and can be asked for silence.
    bool listening = false;
};

TEST_F(WavePlaybackTest, PlayPlaysTheToneOnceAndASecondPlayWaits)
{
    press("cmdWav");
    EXPECT_TRUE(platform::isSoundPlaying());
    press("cmdWav");
    ASSERT_TRUE(recorder.waitForSound(200, 3000));
    press("cmdWav");
    press("cmdLoop");
    ASSERT_TRUE(QTest::qWaitFor([] { return !platform::isSoundPlaying(); }, 3000));
    // The total is read after 100 ms of quiet, so that a tail still on its way to the monitor is
    // counted.
    ASSERT_TRUE(recorder.waitForSilence(100, 2000));
    // Once, not restarted by the presses while it played.
    EXPECT_NEAR(recorder.soundingMilliseconds(), toneMs, 60);
    EXPECT_NEAR(recorder.soundingFrequency(), toneHz, toneHz * 0.03);
    // When it has ended, Play starts it again.
    press("cmdWav");
    // The target of 600 ms is the first tone's 400 ms plus 200 ms that only a second playing can
    // supply.
    EXPECT_TRUE(recorder.waitForSound(toneMs + 200, 3000));
}

TEST_F(WavePlaybackTest, LoopPlaysPastTheEndUntilStop)
{
    // Stop ends a single playing, after which Loop Play starts.
    press("cmdWav");
    ASSERT_TRUE(recorder.waitForSound(100, 3000));
    press("cmdWavStop");
    press("cmdLoop");
    // A full first tone and one pass of the loop would give 800 ms at most, so 1050 ms shows that
    // the loop started over.
    ASSERT_TRUE(recorder.waitForSound(2 * toneMs + 250, 5000));
    EXPECT_TRUE(recorder.soundsNow());
    press("cmdWavStop");
    EXPECT_FALSE(platform::isSoundPlaying());
    EXPECT_TRUE(recorder.waitForSilence(150, 2000));
    // Stop with nothing playing changes nothing; Play works after it.
    press("cmdWavStop");
    press("cmdWav");
    // At least 1050 ms were heard before, so this press has to add up to 300 ms to reach 1350,
    // which one 400 ms tone can do.
    EXPECT_TRUE(recorder.waitForSound(3 * toneMs + 150, 3000));
}

TEST_F(WavePlaybackTest, OtherCodecsPlay)
{
    for (const char *encoding : {"u-law", "ima-adpcm", "ms-adpcm", "gsm-full-rate"}) {
        SCOPED_TRACE(encoding);
        const QString path = ui.folder() + QStringLiteral("/%1.wav").arg(encoding);
        ASSERT_TRUE(MediaFixtures::makeTone(path, toneHz, toneMs / 1000.0, {QStringLiteral("-e"), QString::fromLatin1(encoding)}));
        SinkRecorder listener;
        ASSERT_TRUE(listener.start());
        ui.viewer().ImageTextPrint(path);
        press("cmdWav");
        ASSERT_TRUE(listener.waitForSound(toneMs - 50, 3000));
        EXPECT_NEAR(listener.soundingFrequency(), toneHz, toneHz * 0.03);
        ASSERT_TRUE(QTest::qWaitFor([] { return !platform::isSoundPlaying(); }, 3000));
    }
}

// The sound output gets a converted copy that only we can read, and it goes
// when the sound is stopped.
TEST_F(WavePlaybackTest, TheConvertedCopyIsPrivateAndGoesWithTheSound)
{
    QTemporaryDir temp;
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    press("cmdLoop");
    qputenv("TMPDIR", savedTemp);
    const QFileInfoList copies = QDir(temp.path()).entryInfoList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(recorder.waitForSound(100, 3000));
    press("cmdWavStop");
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

// Nothing that cannot play blocks the next sound or makes a noise.
TEST_F(WavePlaybackTest, UnplayableFilesAreSilent)
{
    QByteArray bytes;
    {
        QFile file(tone);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    QByteArray zeroRate = bytes;
    zeroRate.replace(24, 4, QByteArray(4, '\0'));
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {{"cut.wav", bytes.left(30)}, {"zero-rate.wav", zeroRate}, {"text.wav", "not a sound"}};
    QStringList paths{ui.folder() + QStringLiteral("/missing.wav"), ui.folder() + QStringLiteral("/folder.wav")};
    // A sound, but not a WAV one.
    const QString aiff = ui.folder() + QStringLiteral("/aiff.wav");
    ASSERT_TRUE(MediaFixtures::makeTone(ui.folder() + QStringLiteral("/tone.aiff"), toneHz, toneMs / 1000.0));
    ASSERT_TRUE(QFile::rename(ui.folder() + QStringLiteral("/tone.aiff"), aiff));
    paths << aiff;
    ui.write(QStringLiteral("folder.wav/inside"));
    for (const auto &f : files)
        paths << ui.write(QString::fromLatin1(f.name), f.bytes);
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        ui.viewer().ImageTextPrint(path);
        press("cmdWav");
        press("cmdLoop");
        EXPECT_FALSE(platform::isSoundPlaying());
    }
    EXPECT_EQ(Multimedia32::PlayWave(QString(), 0), 0);
    EXPECT_EQ(recorder.soundingMilliseconds(), 0);
    // The tone comes after anything the files above could have started, so
    // once it has sounded and ended, all of theirs would have been heard.
    ui.viewer().ImageTextPrint(tone);
    press("cmdWav");
    ASSERT_TRUE(recorder.waitForSound(toneMs - 50, 3000));
    ASSERT_TRUE(recorder.waitForSilence(100, 2000));
    EXPECT_NEAR(recorder.soundingMilliseconds(), toneMs, 60);
}

} // namespace

namespace {

// A video's own sound track sounds while it plays, and stops with it.
// PCM plays through the media player; IMA ADPCM, common in AVIs from
// Windows and cameras, the player has no decoder for, and it plays through
// our own beside the picture. Either holds its place when stopped.
TEST(AviSound, SoundTrackPlaysWithTheVideo)
{
    if (!MediaFixtures::soundServerAnswers())
        GTEST_SKIP() << "no sound server answers";
    for (const char *audioCodec : {"pcm_s16le", "adpcm_ima_wav", "adpcm_ms", "pcm_u8"}) {
        SCOPED_TRACE(audioCodec);
        viewertest::ViewerHarness ui;
        const QString path = ui.write(QStringLiteral("sounding.avi"));
        ASSERT_TRUE(MediaFixtures::makeAvi(path, QStringLiteral("mjpeg"), 30, 1000, QString::fromLatin1(audioCodec)));
        SinkRecorder recorder;
        ASSERT_TRUE(recorder.start());
        ui.viewer().ImageTextPrint(path);
        EXPECT_EQ(ui.labelText("Label27"), QStringLiteral("/30"));
        QTest::mouseClick(ui.control<QPushButton>("Command13"), Qt::LeftButton);
        ASSERT_TRUE(recorder.waitForSound(300, 5000));
        EXPECT_NEAR(recorder.soundingFrequency(), 1000, 30);
        QTest::mouseClick(ui.control<QPushButton>("Command14"), Qt::LeftButton);
        EXPECT_TRUE(recorder.waitForSilence(150, 2000));
        // Played on from where it stood, the track sounds again at once.
        const int before = recorder.soundingMilliseconds();
        QTest::mouseClick(ui.control<QPushButton>("Command13"), Qt::LeftButton);
        EXPECT_TRUE(recorder.waitForSound(before + 300, 1500));
        ui.viewer().ImageTextPrint(QString());
        EXPECT_TRUE(recorder.waitForSilence(150, 2000));
    }
}

} // namespace
