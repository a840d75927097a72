// bench-viewer: times the preview of a selected result, from the click on
// its row to the viewer painted, for a large photo, a large text file and
// metafiles.
//
//   bench-viewer [--runs N] [--metafiles DIR]
//
// Prints one line per file: name, median and range in milliseconds. Run
// with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

#include "FontSubstitutions.h"
#include "MainModule.h"
#include "StartOptions.h"
#include "frmImgTxt.h"
#include "frmSearchParty.h"

namespace {

// A photo-like picture: gradients, shapes and grain, so that JPEG has work.
bool writePhoto(const QString &path)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor(30, 90, 200));
    sky.setColorAt(1, QColor(240, 200, 120));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.drawEllipse(random.bounded(4000), random.bounded(3000), random.bounded(400), random.bounded(400));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] ^= random.generate() & 0x070707;
    }
    return image.save(path, "JPEG", 90);
}

// About 10 MB of Japanese and ASCII lines in UTF-8.
bool writeText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line = QStringLiteral("%1 検索結果の一覧から選んだファイルを表示します。 The quick brown fox.\n")
                                .toUtf8();
    qint64 written = 0;
    for (int i = 0; written < 10'000'000; ++i)
        written += file.write(QString::fromUtf8(line).arg(i, 8).toUtf8());
    return true;
}

template <class Control> Control *child(QWidget *window, const char *name)
{
    return window->findChild<Control *>(QString::fromLatin1(name));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    int runs = 9;
    QString metafiles;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--metafiles"))
            metafiles = args[i + 1];
    }

    QTemporaryDir folder;
    if (!writePhoto(folder.filePath(QStringLiteral("photo.jpg"))) ||
        !writeText(folder.filePath(QStringLiteral("log.txt")))) {
        std::fprintf(stderr, "cannot write the samples\n");
        return 2;
    }
    if (!metafiles.isEmpty()) {
        for (const QFileInfo &sample : QDir(metafiles).entryInfoList({QStringLiteral("*.wmf"), QStringLiteral("*.emf")}))
            QFile::copy(sample.filePath(), folder.filePath(sample.fileName()));
    }

    MainModule::Main(StartOptions{});
    frmSearchParty *window = nullptr;
    frmImgTxt *viewer = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<frmSearchParty *>(top))
            window = found;
        if (auto *found = qobject_cast<frmImgTxt *>(top))
            viewer = found;
    }
    // A picture that fails is reported in its line instead of a modal box.
    bool failed = false;
    viewer->setMessageBox([&failed](const QString &, const QString &) { failed = true; });
    window->resize(760, 400);
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitForWindowExposed(viewer))
        return 3;
    child<QLineEdit>(window, "SearchPath")->setText(folder.path() + u'/');
    QTest::mouseClick(child<QPushButton>(window, "GoSearch"), Qt::LeftButton);

    QTreeView *list = child<QTreeView>(window, "FindList");
    const int rows = list->model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString name = index.data().toString();
        std::vector<double> times;
        failed = false;
        for (int run = 0; run < runs; ++run) {
            QApplication::processEvents();
            const QRect place = list->visualRect(index);
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
            viewer->repaint();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("%-16s median %7.1f ms  (%.1f–%.1f)%s\n", qPrintable(name), median(times),
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                    failed ? "  failed to load" : "");
    }
    std::fflush(stdout);
    MainModule::ReleaseWindows();
    return 0;
}
