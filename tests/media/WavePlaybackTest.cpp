#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "MediaFixtures.h"
#include "Multimedia32.h"
#include "platform/gui/SoundPlay.h"

using MediaFixtures::SinkRecorder;

namespace {

constexpr int toneHz = 1000;
constexpr int toneMs = 400;

// Plays through the real sound server and listens at its monitor.
class WavePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!MediaFixtures::soundServerAnswers())
            GTEST_SKIP() << "no sound server answers";
        ASSERT_TRUE(dir.isValid());
        tone = dir.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(MediaFixtures::makeTone(tone, toneHz, toneMs / 1000.0));
        ASSERT_TRUE(recorder.start());
        listening = true;
    }
    void TearDown() override
    {
        Multimedia32::StopWave();
        // So that no tail of this test's sound reaches the next one's.
        if (listening) {
            EXPECT_TRUE(recorder.waitForSilence(100, 2000));
        }
    }

    QTemporaryDir dir;
    QString tone;
    SinkRecorder recorder;
    bool listening = false;
};

TEST_F(WavePlaybackTest, PlayPlaysTheToneOnceAndASecondPlayWaits)
{
    EXPECT_NE(Multimedia32::PlayWave(tone, 0), 0);
    EXPECT_EQ(Multimedia32::PlayWave(tone, 0), 0);
    ASSERT_TRUE(recorder.waitForSound(200, 3000));
    EXPECT_EQ(Multimedia32::PlayWave(tone, 0), 0);
    EXPECT_EQ(Multimedia32::PlayWave(tone, 1), 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return !platform::isSoundPlaying(); }, 3000));
    ASSERT_TRUE(recorder.waitForSilence(100, 2000));
    // Once, not restarted by the presses while it played.
    EXPECT_NEAR(recorder.soundingMilliseconds(), toneMs, 60);
    EXPECT_NEAR(recorder.soundingFrequency(), toneHz, toneHz * 0.03);
    // When it has ended, Play starts it again.
    EXPECT_NE(Multimedia32::PlayWave(tone, 0), 0);
    EXPECT_TRUE(recorder.waitForSound(toneMs + 200, 3000));
}

TEST_F(WavePlaybackTest, LoopPlaysPastTheEndUntilStop)
{
    EXPECT_NE(Multimedia32::PlayWave(tone, 1), 0);
    ASSERT_TRUE(recorder.waitForSound(2 * toneMs + 100, 5000));
    EXPECT_TRUE(recorder.soundsNow());
    EXPECT_NE(Multimedia32::StopWave(), 0);
    EXPECT_FALSE(platform::isSoundPlaying());
    EXPECT_TRUE(recorder.waitForSilence(150, 2000));
    // Stop with nothing playing changes nothing; Play works after it.
    Multimedia32::StopWave();
    EXPECT_NE(Multimedia32::PlayWave(tone, 0), 0);
    EXPECT_TRUE(recorder.waitForSound(3 * toneMs, 3000));
}

TEST_F(WavePlaybackTest, OtherCodecsPlay)
{
    for (const char *encoding : {"u-law", "ima-adpcm"}) {
        SCOPED_TRACE(encoding);
        const QString path = dir.filePath(QStringLiteral("%1.wav").arg(encoding));
        ASSERT_TRUE(MediaFixtures::makeTone(path, toneHz, toneMs / 1000.0, {QStringLiteral("-e"), QString::fromLatin1(encoding)}));
        SinkRecorder listener;
        ASSERT_TRUE(listener.start());
        EXPECT_NE(Multimedia32::PlayWave(path, 0), 0);
        ASSERT_TRUE(listener.waitForSound(toneMs - 50, 3000));
        EXPECT_NEAR(listener.soundingFrequency(), toneHz, toneHz * 0.03);
        ASSERT_TRUE(QTest::qWaitFor([] { return !platform::isSoundPlaying(); }, 3000));
    }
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
    QByteArray lyingSize = bytes;
    lyingSize.replace(40, 4, QByteArray(4, '\xff'));
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {{"cut.wav", bytes.left(bytes.size() / 2)},
                 {"zero-rate.wav", zeroRate},
                 {"lying.wav", lyingSize},
                 {"text.wav", "not a sound"}};
    QStringList paths{dir.filePath(QStringLiteral("missing.wav")), dir.path(), QString()};
    for (const auto &f : files) {
        QFile file(dir.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        paths << file.fileName();
    }
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(Multimedia32::PlayWave(path, 0), 0);
        EXPECT_EQ(Multimedia32::PlayWave(path, 1), 0);
        EXPECT_FALSE(platform::isSoundPlaying());
    }
    QTest::qWait(200);
    EXPECT_EQ(recorder.soundingMilliseconds(), 0);
    EXPECT_NE(Multimedia32::PlayWave(tone, 0), 0);
    EXPECT_TRUE(recorder.waitForSound(toneMs - 50, 3000));
}

} // namespace
