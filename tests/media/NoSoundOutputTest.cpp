#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTemporaryDir>

#include "MediaFixtures.h"
#include "viewer/Multimedia32.h"
#include "platform/gui/SoundPlay.h"

namespace {

constexpr char childMark[] = "VEMO_NO_SOUND_OUTPUT_CHILD";

// Without any output a sound cannot start, and so never blocks the next.
// The audio devices are read once per process: the check runs in a child
// of this test program pointed at a sound server that does not exist.
TEST(NoSoundOutput, PlayStartsNothing)
{
    if (qEnvironmentVariableIsSet(childMark)) {
        ASSERT_TRUE(QMediaDevices::audioOutputs().isEmpty());
        const QString tone = QString::fromLocal8Bit(qgetenv(childMark));
        for (qint16 mode : {0, 1, 0}) {
            EXPECT_EQ(Multimedia32::PlayWave(tone, mode), 0);
            EXPECT_FALSE(platform::isSoundPlaying());
        }
        return;
    }
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(MediaFixtures::makeTone(tone, 1000, 0.3));
    const testsupport::Finished child = testsupport::runToEnd(
        {QCoreApplication::applicationFilePath(),
         {"--gtest_filter=NoSoundOutput.PlayStartsNothing"},
         {testsupport::variable(childMark, tone),
          testsupport::variable("PULSE_SERVER", QStringLiteral("unix:") + dir.filePath(QStringLiteral("none")))},
         {},
         testsupport::ErrorOutput::Merged},
        30000);
    const QByteArray &output = child.output;
    EXPECT_EQ(child.exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

} // namespace
