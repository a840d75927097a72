// Median time of metafile::render per file, over repeated runs on the
// offscreen platform. --runs N sets the runs (50); --save DIR also writes
// each picture as PNG.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "viewer/metafile/MetafilePlayer.h"

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString saveDir;
    int runs = 50;
    // Options come in pairs ahead of the files. An unknown one is dropped along with its value.
    while (args.size() >= 2 && args.first().startsWith(QLatin1String("--"))) {
        if (args.first() == QLatin1String("--save"))
            saveDir = args.at(1);
        else if (args.first() == QLatin1String("--runs"))
            runs = std::max(1, args.at(1).toInt());
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench-metafile [--runs N] [--save DIR] FILE...\n");
        return 2;
    }
    int status = 0;
    for (const QString &path : args) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot read\n", qPrintable(path));
            status = 1;
            continue;
        }
        const QByteArray bytes = file.readAll();
        // This untimed picture also supplies the printed size and the saved image.
        const auto first = metafile::render(bytes); // fonts load on the first run
        if (!first) {
            std::printf("%-40s failed\n", qPrintable(QFileInfo(path).fileName()));
            status = 1;
            continue;
        }
        std::vector<double> times;
        // runs is at least 1, so times has an element to report.
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const auto picture = metafile::render(bytes);
            // The clock is read while picture is still alive, so freeing it isn't counted.
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        // For an even number of runs this takes the upper middle value: with 50, the 26th
        // smallest.
        std::printf("%-40s %4dx%-4d median %.2f ms (min %.2f, max %.2f)\n", qPrintable(QFileInfo(path).fileName()),
                    first->width(), first->height(), times[times.size() / 2], times.front(), times.back());
        // Keeping the old extension gives a.wmf.png and a.emf.png, so the two don't overwrite each
        // other.
        if (!saveDir.isEmpty())
            first->save(saveDir + QLatin1Char('/') + QFileInfo(path).fileName() + QLatin1String(".png"));
    }
    return status;
}
