// bench-viewer: times the preview of a selected result, from the click on
// its row to the viewer painted, for a large photo, a large text file and
// metafiles.
//
//   bench-viewer [--runs N] [--metafiles DIR] [--huge] [--holds]
//   bench-viewer --samples DIR    (writes the hostile samples of --holds into DIR)
//
// Prints one line per file: name, median and range in milliseconds. With
// --huge, also a text of 5 GiB in lines and one of 5 GiB without a line
// end (sparse files): the time to the first paint, until the whole shown
// part has arrived, the longest hold of the event loop meanwhile, and the
// peak memory. With --holds, the longest the window went without running its
// event loop while hostile samples were previewed: metafiles that cost the
// player seconds, the 5 GiB text, an ARJ entry whose arj(1) spins and one
// whose header claims 4 GiB.
// Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

#include "ArchiveFixtures.h"
#include "HostileMetafiles.h"
#include "controls/FontSubstitutions.h"
#include "app/MainModule.h"
#include "app/StartOptions.h"
#include "viewer/frmImgTxt.h"
#include "app/frmSearchParty.h"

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

// Sparse files of 5 GiB, the first 80 MiB written: log lines, or one line.
bool writeHugeTexts(const QString &lines, const QString &oneLine)
{
    constexpr qint64 Huge = 5LL << 30;
    QFile log(lines);
    QFile single(oneLine);
    if (!log.open(QIODevice::WriteOnly) || !single.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line = QByteArrayLiteral("2026-12-20 10:00:00 INFO 処理を続けています request=0123456789\n");
    QByteArray block;
    while (block.size() < (1 << 20))
        block += line;
    const QByteArray letters(1 << 20, 'x');
    for (int i = 0; i < 80; ++i) {
        log.write(block);
        single.write(letters);
    }
    return log.resize(Huge) && single.resize(Huge);
}

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Shows a huge text and follows it until no more arrives.
void measureHugeText(frmImgTxt *viewer, const QString &path)
{
    auto *box = viewer->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    QElapsedTimer timer;
    timer.start();
    viewer->ImageTextPrint(path);
    viewer->repaint();
    const double firstPaint = timer.nsecsElapsed() / 1e6;
    qint64 longestHold = 0;
    qint64 lastChange = timer.elapsed();
    int characters = box->document()->characterCount();
    while (timer.elapsed() - lastChange < 500) {
        QElapsedTimer hold;
        hold.start();
        QApplication::processEvents();
        longestHold = std::max(longestHold, hold.elapsed());
        if (box->document()->characterCount() != characters) {
            characters = box->document()->characterCount();
            lastChange = timer.elapsed();
        }
    }
    std::printf("%-16s first paint %.1f ms, all %d characters after %lld ms, longest hold %lld ms, peak %lld MiB\n",
                qPrintable(QFileInfo(path).fileName()), firstPaint, characters, lastChange, longestHold,
                peakResidentKiB() / 1024);
}

// The longest gap between two runs of the event loop, in milliseconds.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_timer.start();
    }
    qint64 longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Clicks the row from the event loop and follows the window for watchMs.
void measureHold(QTreeView *list, frmImgTxt *viewer, int row, int watchMs)
{
    const QString name = list->model()->index(row, 0).data().toString();
    auto *box = viewer->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    QElapsedTimer clock;
    Heartbeat heartbeat;
    QTimer::singleShot(0, list, [list, row, &clock] {
        clock.start();
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    });
    QEventLoop loop;
    QTimer::singleShot(watchMs, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("%-16s longest hold %5lld ms over %d ms; shown: %s, %d characters\n", qPrintable(name),
                heartbeat.longest(), watchMs, qPrintable(viewer->Tag().section(u'/', -1)),
                box ? box->document()->characterCount() : -1);
}

void writeHostileSamples(const QString &folder)
{
    for (const auto &[name, bytes] : {std::pair{"dashed.wmf", metafile::test::dashedLinesWmf()},
                                      std::pair{"wide-pen.wmf", metafile::test::widePenWmf()}}) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    testsupport::makeSpinningArj(folder.toStdString());
    testsupport::makeLyingArj(folder.toStdString());
    // Shown after the huge text: the box lets go of its 64 MiB.
    QFile small(folder + QStringLiteral("/small.txt"));
    if (small.open(QIODevice::WriteOnly))
        small.write("a short text\n");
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
    const bool huge = QApplication::arguments().contains(QStringLiteral("--huge"));
    const bool holds = QApplication::arguments().contains(QStringLiteral("--holds"));
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--metafiles"))
            metafiles = args[++i];
    }

    // The hostile samples alone, for tools/bench-ending.
    if (const qsizetype at = args.indexOf(QStringLiteral("--samples")); at > 0 && at + 1 < args.size()) {
        writeHostileSamples(args[at + 1]);
        return 0;
    }
    QTemporaryDir folder;
    if (holds) {
        writeHostileSamples(folder.path());
        if (!writeHugeTexts(folder.filePath(QStringLiteral("huge-lines.txt")), folder.filePath(QStringLiteral("one-line.txt"))))
            return 2;
        QFile::remove(folder.filePath(QStringLiteral("one-line.txt")));
    } else if (!writePhoto(folder.filePath(QStringLiteral("photo.jpg"))) ||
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
    child<QCheckBox>(window, "ChkARJ")->setChecked(holds);
    QTest::mouseClick(child<QPushButton>(window, "GoSearch"), Qt::LeftButton);

    QTreeView *list = child<QTreeView>(window, "FindList");
    if (holds) {
        for (const char *name : {"dashed.wmf", "wide-pen.wmf", "huge-lines.txt", "small.txt", "zeros.bin", "a.txt"}) {
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                if (list->model()->index(row, 0).data().toString() == QLatin1String(name))
                    measureHold(list, viewer, row, QByteArray(name) == "huge-lines.txt" ? 12000 : 8000);
            }
        }
        std::fflush(stdout);
        MainModule::ReleaseWindows();
        return 0;
    }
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
    if (huge) {
        QTemporaryDir hugeFolder;
        const QString lines = hugeFolder.filePath(QStringLiteral("huge-lines.txt"));
        const QString oneLine = hugeFolder.filePath(QStringLiteral("huge-one-line.txt"));
        if (!writeHugeTexts(lines, oneLine))
            return 2;
        measureHugeText(viewer, lines);
        measureHugeText(viewer, oneLine);
    }
    std::fflush(stdout);
    MainModule::ReleaseWindows();
    return 0;
}
