// Times what a user of the viewer's media panels waits for: from the Play
// click to the sound at the sound server (heard at its monitor, so the
// figure includes the recorder's own latency), and from an AVI's preview to
// its frame count shown. Prints the median and the extremes of each.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "MediaFixtures.h"
#include "viewer/frmImgTxt.h"
#include "platform/gui/SoundPlay.h"

namespace {

void report(const char *name, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%s=none\n", name);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("%s median=%.1f min=%.1f max=%.1f runs=%zu\n", name, values[values.size() / 2], values.front(),
                values.back(), values.size());
}

// From start() to the first sound at the monitor, once per run; settle()
// waits for the sound to end before the next run.
template <typename Start, typename Settle>
std::vector<double> timeToSound(int runs, Start start, Settle settle)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        MediaFixtures::SinkRecorder recorder;
        if (!recorder.start())
            break;
        QTest::qWait(100);
        QElapsedTimer clock;
        clock.start();
        start();
        if (QTest::qWaitFor([&] { return recorder.soundsNow(); }, 3000))
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        settle();
    }
    return times;
}

std::vector<double> timePlayToSound(frmImgTxt &viewer, const QString &tone, int runs)
{
    auto *play = viewer.findChild<QPushButton *>(QStringLiteral("cmdWav"));
    viewer.ImageTextPrint(tone);
    return timeToSound(
        runs, [&] { QTest::mouseClick(play, Qt::LeftButton); },
        [] { static_cast<void>(QTest::qWaitFor([] { return !platform::isSoundPlaying(); }, 3000)); });
}

// The same measure for the sound server's own player, as a floor.
std::vector<double> timePaplayToSound(const QString &tone, int runs)
{
    std::optional<QProcess> paplay;
    return timeToSound(
        runs, [&] { paplay.emplace().start(QStringLiteral("paplay"), {tone}); },
        [&] {
            paplay->waitForFinished(3000);
            paplay.reset();
        });
}

std::vector<double> timePreviewToCount(frmImgTxt &viewer, const QString &avi, const QString &other, int runs,
                                       std::vector<double> &closes)
{
    std::vector<double> times;
    auto *count = viewer.findChild<QLabel *>(QStringLiteral("Label27"));
    for (int i = 0; i < runs; ++i) {
        viewer.ImageTextPrint(other);
        QElapsedTimer clock;
        clock.start();
        viewer.ImageTextPrint(avi);
        if (QTest::qWaitFor([&] { return count->text() == QLatin1String("/30"); }, 3000))
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        QTest::qWait(50);
        clock.restart();
        viewer.ImageTextPrint(other);
        closes.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    const QString avi = dir.filePath(QStringLiteral("clip.avi"));
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    if (!MediaFixtures::makeTone(tone, 1000, 0.3) || !MediaFixtures::makeAvi(avi)) {
        std::fprintf(stderr, "sox and ffmpeg make the fixtures\n");
        return 2;
    }
    frmImgTxt viewer;
    viewer.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&viewer));

    if (MediaFixtures::soundServerAnswers()) {
        report("play_to_sound_ms", timePlayToSound(viewer, tone, runs));
        report("paplay_to_sound_ms", timePaplayToSound(tone, runs));
    } else
        std::printf("play_to_sound_ms=skipped (no sound server)\n");
    std::vector<double> closes;
    report("preview_to_frame_count_ms", timePreviewToCount(viewer, avi, other, runs, closes));
    report("close_video_ms", closes);
    return 0;
}
