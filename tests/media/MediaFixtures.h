#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "ChildProgram.h"

// Sounds and videos made by sox and ffmpeg at test time, and a recorder of
// what reaches the sound server's default output.
namespace MediaFixtures {

// A sine tone of hz as a WAV file; soxFormat holds sox's output options
// (for example {"-e", "u-law"}). Fails the test when sox fails.
bool makeTone(const QString &path, int hz, double seconds,
              const QStringList &soxFormat = {QStringLiteral("-b"), QStringLiteral("16")});
// frames at 10 frames a second of ffmpeg's test picture in codec.
// With toneHz, a sound track of that tone in audioCodec runs along.
bool makeAvi(const QString &path, const QString &codec = QStringLiteral("mjpeg"), int frames = 30, int toneHz = 0,
             const QString &audioCodec = QStringLiteral("pcm_s16le"));
// Runs a tool to its end with a time limit; true when it exited with 0.
bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);

// Whether a sound server answers (pactl info).
bool soundServerAnswers();

// Records the default output's monitor as 16-bit mono at rate.
class SinkRecorder {
public:
    static constexpr int rate = 22050;

    SinkRecorder();
    ~SinkRecorder();
    // Starts recording and waits until the first samples arrive.
    bool start();
    // Samples recorded so far.
    const QVector<qint16> &samples();
    // Milliseconds of sound (windows of 10 ms above a small level) so far.
    int soundingMilliseconds();
    // Waits up to timeoutMs for at least ms of sound in total.
    bool waitForSound(int ms, int timeoutMs);
    // Waits up to timeoutMs for the last ms to be silent.
    bool waitForSilence(int ms, int timeoutMs);
    // Frequency of the sounding part from its zero crossings; 0 when silent.
    double soundingFrequency();
    // Whether a window of 10 ms at the end was sounding.
    bool soundsNow();

private:
    void readPending();

    std::unique_ptr<testsupport::ChildProgram> m_process;
    QVector<qint16> m_samples;
    QByteArray m_partial;
};

} // namespace MediaFixtures
