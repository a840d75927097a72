// bench-window: runs one search through the real search window and reports
// its time, the peak memory it added, the stop latency and the sort times.
//
//   bench-window TREE [--pattern P] [--contains TEXT] [--stop-after MS] [--sort]
//
// Prints key=value lines. Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>

#include "app/findlist/AutoSizeColumns.h"
#include "app/findlist/FindListModel.h"
#include "app/findlist/FindListView.h"
#include "controls/FontSubstitutions.h"
#include "app/MainModule.h"
#include "app/StartOptions.h"
#include "app/frmSearchParty.h"
#include "search/cFindFile.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    QString tree;
    QString pattern = QStringLiteral("*");
    QString contains;
    std::optional<int> stopAfterMs;
    bool sort = false;
};

std::optional<Options> parseOptions(const QStringList &args)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--pattern") && i + 1 < args.size())
            options.pattern = args[++i];
        else if (arg == QLatin1String("--contains") && i + 1 < args.size())
            options.contains = args[++i];
        else if (arg == QLatin1String("--stop-after") && i + 1 < args.size())
            options.stopAfterMs = args[++i].toInt();
        else if (arg == QLatin1String("--sort"))
            options.sort = true;
        else if (options.tree.isEmpty() && !arg.startsWith(QLatin1String("--")))
            options.tree = arg;
        else
            return std::nullopt;
    }
    if (options.tree.isEmpty())
        return std::nullopt;
    return options;
}

// Resident sizes from /proc in KiB; VmHWM is the peak since the last reset.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

struct Window {
    frmSearchParty *form = nullptr;
    QLineEdit *searchName = nullptr;
    QLineEdit *searchPath = nullptr;
    QLineEdit *contains = nullptr;
    QCheckBox *searchSub = nullptr;
    QPushButton *goSearch = nullptr;
    QPushButton *cancel = nullptr;
    FindListView *list = nullptr;
    FindListModel *model = nullptr;
};

std::optional<Window> findWindow()
{
    Window w;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<frmSearchParty *>(top))
            w.form = form;
    }
    if (!w.form)
        return std::nullopt;
    w.searchName = w.form->findChild<QLineEdit *>(QStringLiteral("SearchName"));
    w.searchPath = w.form->findChild<QLineEdit *>(QStringLiteral("SearchPath"));
    w.contains = w.form->findChild<QLineEdit *>(QStringLiteral("txtKenStr"));
    w.searchSub = w.form->findChild<QCheckBox *>(QStringLiteral("ChkSearchSub"));
    w.goSearch = w.form->findChild<QPushButton *>(QStringLiteral("GoSearch"));
    w.cancel = w.form->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    w.list = w.form->findChild<FindListView *>(QStringLiteral("FindList"));
    w.model = w.list ? qobject_cast<FindListModel *>(w.list->model()) : nullptr;
    if (!w.searchName || !w.searchPath || !w.contains || !w.searchSub || !w.goSearch || !w.cancel || !w.model)
        return std::nullopt;
    return w;
}

// The search's own processor time: on a shared machine it varies far less
// than the wall-clock time.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Presses the stop button the way a user would: the press waits in the event
// queue until the walk next lets events run.
std::thread pressStopAfter(const Window &w, int ms, Clock::time_point &pressedAt)
{
    return std::thread([&w, ms, &pressedAt] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        pressedAt = Clock::now();
        QMetaObject::invokeMethod(
            w.cancel, [&w] { QTest::mouseClick(w.cancel, Qt::LeftButton); }, Qt::QueuedConnection);
    });
}

void runSearch(const Window &w, const Options &options)
{
    w.searchName->setText(options.pattern);
    w.searchPath->setText(options.tree);
    w.contains->setText(options.contains);
    w.searchSub->setChecked(true);
    // The fields are typed and painted before the user clicks.
    w.form->repaint();
    QApplication::processEvents();

    const qint64 baseKiB = statusKiB("VmRSS:");
    const bool peakReset = resetPeakResident();
    Clock::time_point pressedAt{};
    std::thread presser;
    if (options.stopAfterMs)
        presser = pressStopAfter(w, *options.stopAfterMs, pressedAt);

    // How long the window goes without running its events: a timer that
    // would fire every few milliseconds notes the longest gap.
    QTimer heartbeat;
    heartbeat.setInterval(5);
    Clock::time_point lastBeat = Clock::now();
    double longestHoldMs = 0;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longestHoldMs = std::max(longestHoldMs, std::chrono::duration<double, std::milli>(now - lastBeat).count());
        lastBeat = now;
    });
    heartbeat.start();

    const double cpuStart = threadCpuMs();
    const auto start = Clock::now();
    Clock::time_point walkEndedAt = start;
    const auto connection = QObject::connect(w.form, &frmSearchParty::statusTextChanged, w.form,
                                             [&](int panel, const QString &text) {
                                                 if (panel == 2 && text == QStringLiteral("検索完了"))
                                                     walkEndedAt = Clock::now();
                                             });
    w.goSearch->click(); // runs the whole search
    const double searchMs = msSince(start);
    heartbeat.stop();
    const double searchCpuMs = threadCpuMs() - cpuStart;
    QObject::disconnect(connection);
    const auto returnedAt = Clock::now();
    if (presser.joinable())
        presser.join();
    const qint64 peakKiB = statusKiB("VmHWM:");

    const int rows = w.model->itemCount();
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("rows=%d\nsearch_ms=%.1f\nwalk_ms=%.1f\nsearch_cpu_ms=%.1f\nlongest_hold_ms=%.1f\n", rows, searchMs,
                ms(walkEndedAt - start), searchCpuMs, longestHoldMs);
    if (options.stopAfterMs) {
        // Until the walk has stopped and the window says so; then until the
        // start handler has also fitted the columns and previewed.
        std::printf("stop_latency_ms=%.2f\nstop_to_idle_ms=%.2f\n", ms(walkEndedAt - pressedAt),
                    ms(returnedAt - pressedAt));
    }
    if (peakReset && rows > 0) {
        // Everything the search added counts: rows, names, folder records,
        // sort order, the view's items, the engine's and the window's churn.
        const qint64 growth = (peakKiB - baseKiB) * 1024;
        std::printf("peak_growth_bytes=%lld\npeak_resident_bytes=%lld\nbytes_per_row=%.1f\n", (long long)growth,
                    (long long)peakKiB * 1024, double(growth) / rows);
    }
}

void timeAutoSize(const Window &w)
{
    const auto start = Clock::now();
    AutoSizeColumns(w.list);
    const double fitMs = msSince(start);
    QApplication::processEvents();
    std::printf("autosize_ms=%.1f\nautosize_and_repaint_ms=%.1f\n", fitMs, msSince(start));
}

// Header clicks go through the window's own handler, and each is timed until
// the view has laid out and painted again.
void timeSorts(const Window &w)
{
    QHeaderView *header = w.list->header();
    for (int column = 0; column < FindListModel::ColumnCount; ++column) {
        for (int click = 1; click <= 2; ++click) {
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
            const auto start = Clock::now();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            w.list->viewport()->repaint();
            QApplication::processEvents();
            std::printf("sort_column%d_click%d_ms=%.1f order=%d\n", column + 1, click, msSince(start),
                        w.model->sortOrder());
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    cFindFile::PrepareProcess(); // as the program does
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const std::optional<Options> options = parseOptions(QApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench-window TREE [--pattern P] [--contains TEXT] [--stop-after MS] [--sort]\n");
        return 2;
    }
    InstallFontSubstitutions();
    MainModule::Main(StartOptions{});
    QApplication::processEvents();
    const std::optional<Window> window = findWindow();
    if (!window) {
        std::fprintf(stderr, "bench-window: the search window's controls were not found\n");
        return 1;
    }
    // A user clicks a window already painted: its first paint is no part of
    // the search.
    if (!QTest::qWaitForWindowExposed(window->form)) {
        std::fprintf(stderr, "bench-window: the search window was not shown\n");
        return 1;
    }
    window->form->repaint();
    QApplication::processEvents();
    runSearch(*window, *options);
    if (options->sort) {
        timeAutoSize(*window);
        timeSorts(*window);
    }
    MainModule::ReleaseWindows();
    return 0;
}
