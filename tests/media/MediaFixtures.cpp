/*
 * Makes test clips by running sox and ffmpeg, and measures recorded sound. The recorder starts
 * parec as a child process, and each query first drains its pending output into m_samples, so
 * results grow from call to call. Loudness is judged in windows of about 10 ms, and the waiting
 * methods repeat such a query until it holds or time runs out. Call start before the others, as
 * without a process no samples arrive.
 */
#include "MediaFixtures.h"

#include <cmath>

#include <QTest>

#include "platform/LittleEndian.h"

namespace MediaFixtures {
namespace {

// Integer division gives 220 samples, slightly under 10 ms at this rate.
constexpr int windowSamples = SinkRecorder::rate / 100;
constexpr double soundingLevel = 500; // RMS of a 10 ms window

// Compares the window's RMS with the level. The caller must ensure that a full window fits from
// start onwards.
bool windowSounds(const QVector<qint16> &samples, qsizetype start)
{
    double sum = 0;
    for (qsizetype i = start; i < start + windowSamples; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / windowSamples) > soundingLevel;
}

} // namespace

bool runTool(const QString &program, const QStringList &arguments, QByteArray *output)
{
    const testsupport::Finished run = testsupport::runToEnd(
        {program, testsupport::encodedArguments(arguments), {}, {}, testsupport::ErrorOutput::Merged}, 30000);
    if (output)
        *output = run.output;
    return run.exitCode == 0;
}

bool makeTone(const QString &path, int hz, double seconds, const QStringList &soxFormat)
{
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"),
                          QStringLiteral("-c"), QStringLiteral("1")};
    arguments << soxFormat << path << QStringLiteral("synth") << QString::number(seconds)
              << QStringLiteral("sine") << QString::number(hz) << QStringLiteral("vol") << QStringLiteral("0.5");
    return runTool(QStringLiteral("sox"), arguments);
}

bool makeAvi(const QString &path, const QString &codec, int frames, int toneHz, const QString &audioCodec)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                          QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=10")};
    // Both generated inputs are endless. The frame count ends the picture, and -shortest ends the
    // tone with it. The tone's input has to come before the options meant for the output file.
    if (toneHz)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=%1:sample_rate=22050").arg(toneHz) << QStringLiteral("-c:a")
                  << audioCodec << QStringLiteral("-shortest");
    arguments << QStringLiteral("-frames:v") << QString::number(frames) << QStringLiteral("-c:v") << codec;
    if (codec == QLatin1String("msvideo1"))
        arguments << QStringLiteral("-pix_fmt") << QStringLiteral("rgb555le");
    arguments << path;
    return runTool(QStringLiteral("ffmpeg"), arguments);
}

bool soundServerAnswers() { return runTool(QStringLiteral("pactl"), {QStringLiteral("info")}); }

SinkRecorder::SinkRecorder() = default;

SinkRecorder::~SinkRecorder() = default;

bool SinkRecorder::start()
{
    m_process = std::make_unique<testsupport::ChildProgram>(testsupport::Launch{
        QStringLiteral("parec"),
        {"-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le", "--rate=" + QByteArray::number(rate), "--channels=1",
         "--latency-msec=10"},
        {},
        {},
        testsupport::ErrorOutput::Forwarded});
    if (!m_process->started())
        return false;
    // Waiting for data ensures that the recorder is running before a test makes its sound, which
    // would otherwise lose its beginning.
    return QTest::qWaitFor([this] { return !samples().isEmpty(); }, 5000);
}

void SinkRecorder::readPending()
{
    if (m_process)
        m_partial += m_process->takeOutput();
    // Output may arrive split inside a sample. Of 5 bytes, 4 become two samples and the last stays
    // in m_partial for the next read.
    const qsizetype whole = m_partial.size() / 2;
    for (qsizetype i = 0; i < whole; ++i)
        m_samples.append(qint16(le::u16(m_partial, size_t(2 * i))));
    m_partial.remove(0, whole * 2);
}

const QVector<qint16> &SinkRecorder::samples()
{
    readPending();
    return m_samples;
}

int SinkRecorder::soundingMilliseconds()
{
    const auto &all = samples();
    int windows = 0;
    // Only full windows count: 500 samples make two, reported as 20 ms, and the remaining 60 wait
    // for more data.
    for (qsizetype at = 0; at + windowSamples <= all.size(); at += windowSamples)
        windows += windowSounds(all, at) ? 1 : 0;
    return windows * 10;
}

bool SinkRecorder::soundsNow()
{
    const auto &all = samples();
    return all.size() >= windowSamples && windowSounds(all, all.size() - windowSamples);
}

bool SinkRecorder::waitForSound(int ms, int timeoutMs)
{
    return QTest::qWaitFor([&] { return soundingMilliseconds() >= ms; }, timeoutMs);
}

bool SinkRecorder::waitForSilence(int ms, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const auto &all = samples();
            // For 100 ms the span is 2205 samples, checked as ten windows of 220, with the last 5
            // left out. Too short a recording does not count as silence.
            const qsizetype span = qsizetype(ms) * rate / 1000;
            if (all.size() < span)
                return false;
            for (qsizetype at = all.size() - span; at + windowSamples <= all.size(); at += windowSamples)
                if (windowSounds(all, at))
                    return false;
            return true;
        },
        timeoutMs);
}

double SinkRecorder::soundingFrequency()
{
    const auto &all = samples();
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype at = 0; at + windowSamples <= all.size(); at += windowSamples) {
        if (windowSounds(all, at)) {
            first = first < 0 ? at : first;
            last = at + windowSamples;
        }
    }
    if (first < 0)
        return 0;
    // Whole periods only: from the first rising zero crossing to the last.
    qsizetype rise = -1;
    qsizetype lastRise = -1;
    qsizetype periods = 0;
    // Starting one past first keeps the look back at i - 1 inside the sounding part.
    for (qsizetype i = first + 1; i < last; ++i) {
        if (all[i - 1] < 0 && all[i] >= 0) {
            if (rise < 0)
                rise = i;
            else
                ++periods;
            lastRise = i;
        }
    }
    // At 1000 Hz, 100 periods span 2205 samples, and 100 * 22050 / 2205 gives 1000. A single
    // crossing completes no period, so the result is 0 and the division is skipped.
    return periods ? double(periods) * rate / double(lastRise - rise) : 0;
}

} // namespace MediaFixtures
