// Runs the search window as a program would, for what a test process cannot
// do in itself: end the process by closing the window, or start without the
// archiver plugins in reach.
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "viewer/FileViewerModule.h"
#include "controls/FontSubstitutions.h"
#include "app/MainModule.h"
#include "app/QtTranslations.h"
#include "app/StartOptions.h"
#include "viewer/frmImgTxt.h"
#include "app/frmSearchParty.h"

namespace {

// Looks through the whole widget tree below the window for a match in both type and object name.
// The result is null when nothing matches, and the callers use it unchecked, so renaming a control
// in the window means renaming it here too.
template <class Control> Control *child(frmSearchParty &window, const char *name)
{
    return window.findChild<Control *>(QString::fromLatin1(name));
}

int reportLzhBox(frmSearchParty &window)
{
    const QCheckBox *box = child<QCheckBox>(window, "ChkLZH");
    std::printf("ChkLZH enabled=%d checked=%d\n", box->isEnabled(), box->isChecked());
    return 0;
}

// Delivers the text as an input method would, not as key presses. sendEvent handles the event
// before it returns, so the event can live on the stack.
void commitText(QLineEdit *box, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(box, &commit);
}

// Runs act inside the walk, whatever the machine's speed: from the status
// text the walk shows as it enters its third folder, once the list shows a
// row. The walk stands in that call until act returns.
void insideTheWalk(frmSearchParty &window, std::function<void()> act)
{
    auto entered = std::make_shared<int>(0);
    QObject::connect(&window, &frmSearchParty::statusTextChanged, &window,
                     [&window, entered, act = std::move(act)](int panel, const QString &) {
                         if (panel != 2 || ++*entered != 3)
                             return;
                         const QTreeView *list = child<QTreeView>(window, "FindList");
                         const QDeadlineTimer patience(30000);
                         while (list->model()->rowCount() == 0 && !patience.hasExpired())
                             QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                         act();
                     });
}

// Inside the walk: use the list, type, resize, then close.
void useWindowThenClose(frmSearchParty &window)
{
    QTreeView *list = child<QTreeView>(window, "FindList");
    QHeaderView *header = list->header();
    // Clicks 5 pixels inside the left edge of column 1. The position is in viewport coordinates,
    // so it stays right when the list is scrolled sideways.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    // Measured after the header click, so the rectangle fits the list as that click left it.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    commitText(child<QLineEdit>(window, "txtKenStr"), QStringLiteral("日本"));
    window.resize(window.width() + 40, window.height() + 30);
    std::printf("closing\n");
    // A piped stdout is buffered; without the flush the line would be lost if closing ended the
    // process abruptly.
    std::fflush(stdout);
    window.close();
}

int closeDuringSearch(frmSearchParty &window, const QString &root)
{
    child<QLineEdit>(window, "SearchPath")->setText(root);
    child<QCheckBox>(window, "ChkSearchSub")->setChecked(true);
    insideTheWalk(window, [&window] { useWindowThenClose(window); });
    QTest::mouseClick(child<QPushButton>(window, "GoSearch"), Qt::LeftButton);
    std::printf("returned from the search\n");
    return 3;
}

// Searches root (for text when it is given), presses the stop button once
// the walk is under way, then closes the window; says how long the stop took
// and when it closes, so that the caller times the program's end.
int stopThenClose(frmSearchParty &window, const QString &root, const QString &text)
{
    child<QLineEdit>(window, "SearchPath")->setText(root);
    child<QLineEdit>(window, "txtKenStr")->setText(text);
    child<QCheckBox>(window, "ChkSearchSub")->setChecked(true);
    QElapsedTimer sincePress;
    double stoppedMs = -1;
    QTimer::singleShot(200, &window, [&] {
        sincePress.start();
        QTest::mouseClick(child<QPushButton>(window, "cmdCancel"), Qt::LeftButton);
    });
    QObject::connect(&window, &frmSearchParty::statusTextChanged, &window, [&](int panel, const QString &text) {
        if (panel == 2 && text == QStringLiteral("検索完了") && sincePress.isValid())
            stoppedMs = double(sincePress.nsecsElapsed()) / 1e6;
    });
    QTest::mouseClick(child<QPushButton>(window, "GoSearch"), Qt::LeftButton);
    if (!sincePress.isValid()) {
        std::printf("ended before the stop\n");
        return 3;
    }
    std::printf("stopped after %.1f ms, idle after %.1f ms\n", stoppedMs, double(sincePress.nsecsElapsed()) / 1e6);
    std::printf("closing\n");
    std::fflush(stdout);
    window.close();
    return 0;
}

// Answers each message box that shows, saying what it showed.
void answerMessageBoxes(QTimer &answerer)
{
    // A modal box runs its own event loop, in which this timer keeps firing; that is how a box
    // gets answered while the code that opened it is blocked.
    QObject::connect(&answerer, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Line breaks become slashes so that each message stays on one output line.
        std::printf("message %s|%s|buttons=%d\n", qPrintable(box->windowTitle()),
                    qPrintable(box->text().replace(u'\n', u'/')), int(box->buttons().size()));
        std::fflush(stdout);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    answerer.start(10);
}

int answerMessagesDuringSearch(frmSearchParty &window, const QString &root)
{
    child<QLineEdit>(window, "SearchPath")->setText(root);
    // Clicks near the left edge, where the indicator is: the centre of a wide check box can lie
    // past its label, where a click does not toggle it.
    QTest::mouseClick(child<QCheckBox>(window, "ChkLZH"), Qt::LeftButton, {}, QPoint(5, 5));
    QTimer answerer;
    answerMessageBoxes(answerer);
    QTest::mouseClick(child<QPushButton>(window, "GoSearch"), Qt::LeftButton);
    std::printf("%s\n", qPrintable(child<QLabel>(window, "StatusPanel1")->text()));
    return 0;
}

frmSearchParty *startAsTheProgram(const StartOptions &options = {})
{
    MainModule::Main(options);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<frmSearchParty *>(top))
            return found;
    }
    return nullptr;
}

// Says "ready" a moment after the action has shown what it shows.
void actThenSayReady(QWidget &window, std::function<void()> action)
{
    QTimer::singleShot(300, &window, [action = std::move(action)] {
        action();
        QTimer::singleShot(300, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    });
}

// Runs the program's loop to its end and lets the windows go, as main does.
int runToTheEnd()
{
    const int result = QApplication::exec();
    MainModule::ReleaseWindows();
    return result;
}

// Types the pattern and the folder, ticks the subfolders and runs the search.
void searchBelow(frmSearchParty &window, const QString &root, const QString &pattern)
{
    child<QLineEdit>(window, "SearchName")->setText(pattern);
    child<QLineEdit>(window, "SearchPath")->setText(root);
    child<QCheckBox>(window, "ChkSearchSub")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(window, "GoSearch"), Qt::LeftButton);
}

// Started as vemo-search is, shown at a screenshot's size, having searched.
frmSearchParty *searchedAsTheProgram(const QString &root, const QString &pattern)
{
    frmSearchParty *window = startAsTheProgram();
    window->resize(760, 330);
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    searchBelow(*window, root, pattern);
    return window;
}

// Starts up as vemo-search does, runs one search and stays open for a
// screenshot until it is killed.
int searchAndStay(const QString &root, const QString &pattern)
{
    if (!searchedAsTheProgram(root, pattern))
        return 4;
    QTest::qWait(500);
    std::printf("ready\n");
    std::fflush(stdout);
    return runToTheEnd();
}

// For a screenshot: after a search, the list's context menu on the second
// row, as a right click shows it; stays until killed.
int menuAndStay(const QString &root, const QString &pattern)
{
    frmSearchParty *window = searchedAsTheProgram(root, pattern);
    if (!window)
        return 4;
    QTreeView *list = child<QTreeView>(*window, "FindList");
    const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    actThenSayReady(*window, [list, at] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
    });
    return runToTheEnd();
}

// With the criteria panel on its 詳細 page, width and kana folded and EUC-JP
// read too, after a search by those; stays open for a screenshot.
int detailPageAndStay(const QString &root)
{
    StartOptions options;
    options.criteria = true;
    frmSearchParty *window = startAsTheProgram(options);
    window->resize(760, window->height() + 40);
    if (!QTest::qWaitForWindowExposed(window))
        return 4;
    auto *tabs = window->findChild<QTabBar *>();
    tabs->setCurrentIndex(tabs->count() - 1);
    for (const char *box : {"ChkFoldWidth", "ChkFoldKana", "ChkEncoding(2)", "ChkEncoding(3)"})
        child<QCheckBox>(*window, box)->setChecked(true);
    child<QLineEdit>(*window, "TxtExclude")->setText(QStringLiteral(".git;node_modules"));
    commitText(child<QLineEdit>(*window, "txtKenStr"), QStringLiteral("ぎじろく"));
    // Below the search window, for a picture of the first result's hit.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmImgTxt *>(top))
            top->setGeometry(10, 440, 440, 240);
    }
    searchBelow(*window, root, QStringLiteral("*"));
    QTest::qWait(500);
    std::printf("ready\n");
    std::fflush(stdout);
    return runToTheEnd();
}

// For a screenshot of a later start: the first run searches in a window of
// its own size and columns and closes, keeping them; the second starts as
// the program, restores them and shows the name box's history.
int rememberAndClose(const QString &root)
{
    frmSearchParty *window = startAsTheProgram();
    window->setGeometry(40, 40, 700, 300);
    for (const char *pattern : {"*.wav", "議事録*", "*.txt"})
        searchBelow(*window, root, QString::fromUtf8(pattern));
    child<QTreeView>(*window, "FindList")->header()->resizeSection(1, 260);
    window->close();
    return runToTheEnd();
}

int restoreAndStay()
{
    frmSearchParty *window = startAsTheProgram();
    if (!QTest::qWaitForWindowExposed(window))
        return 4;
    actThenSayReady(*window, [window] {
        QLineEdit *box = child<QLineEdit>(*window, "SearchName");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    });
    return runToTheEnd();
}

// Searches root with every archive kind and clicks the first entry inside
// an archive; true once the viewer shows its extracted copy.
bool previewFirstArchiveEntry(frmSearchParty &window, const QString &root)
{
    window.resize(760, 400);
    child<QLineEdit>(window, "SearchPath")->setText(root);
    for (const char *kind : {"ChkZIP", "ChkARJ", "ChkTAR"})
        child<QCheckBox>(window, kind)->setChecked(true);
    QTest::mouseClick(child<QPushButton>(window, "GoSearch"), Qt::LeftButton);
    QTreeView *list = child<QTreeView>(window, "FindList");
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.siblingAtColumn(1).data().toString().endsWith(u'/'))
            continue;
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        return true;
    }
    return false;
}

frmImgTxt *theViewer()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<frmImgTxt *>(top))
            return found;
    }
    return nullptr;
}

// The companion link and the ways the program ends, started as vemo-search
// is (signals and the session watched), message boxes answered and told.
int runEnding(const QString &mode, const QString &root)
{
    frmSearchParty *window = startAsTheProgram();
    QTimer answerer;
    answerMessageBoxes(answerer);
    if (mode == QStringLiteral("close-now")) {
        std::printf("closing\n");
        std::fflush(stdout);
        window->close();
    }
    if (mode == QStringLiteral("send-quit")) {
        FileViewerModule::SendToFileViewer(QStringLiteral("Quit"));
        std::printf("sent\n");
        MainModule::ReleaseWindows();
        return 0;
    }
    if (mode == QStringLiteral("signal-during-search")) {
        child<QLineEdit>(*window, "SearchPath")->setText(root);
        child<QCheckBox>(*window, "ChkSearchSub")->setChecked(true);
        insideTheWalk(*window, [] {
            std::printf("searching\n");
            std::fflush(stdout);
            ::kill(::getpid(), SIGTERM);
            // The walk stands here until the signal's closing sequence ends the program.
            const QDeadlineTimer patience(30000);
            while (!patience.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::printf("the signal did not end the program\n");
        });
        QTest::mouseClick(child<QPushButton>(*window, "GoSearch"), Qt::LeftButton);
        std::printf("returned from the search\n");
        return 3;
    }
    if (mode == QStringLiteral("preview-and-stay")) {
        // Says where the preview's copy is once the viewer shows it.
        if (!previewFirstArchiveEntry(*window, root))
            return 4;
        if (!QTest::qWaitFor([] { return theViewer()->Tag().startsWith(MainModule::WorkFolder()); }, 60000))
            return 5;
        std::printf("ready %s\n", theViewer()->Tag().toUtf8().constData());
        std::fflush(stdout);
    }
    if (mode == QStringLiteral("signal-during-extraction")) {
        // SIGTERM once the plugin's child runs: its staging folder shows in TMPDIR.
        if (!previewFirstArchiveEntry(*window, root))
            return 4;
        const QDir staging(qEnvironmentVariable("TMPDIR"));
        if (!QTest::qWaitFor([&staging] { return !staging.entryList({QStringLiteral("vemo-arj-*")}, QDir::Dirs).isEmpty(); },
                             60000))
            return 5;
        std::printf("extracting\n");
        std::fflush(stdout);
        ::kill(::getpid(), SIGTERM);
    }
    if (mode == QStringLiteral("stay")) {
        std::printf("ready\n");
        std::fflush(stdout);
    }
    // Closing while idle quits the application: its loop returns.
    const int result = QApplication::exec();
    MainModule::ReleaseWindows();
    std::printf("quit\n");
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    InstallQtTranslations();
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QStringLiteral("search-and-stay") && args.size() == 4)
        return searchAndStay(args[2], args[3]);
    if (args.value(1) == QStringLiteral("menu-and-stay") && args.size() == 4)
        return menuAndStay(args[2], args[3]);
    if (args.value(1) == QStringLiteral("remember-and-close") && args.size() == 3)
        return rememberAndClose(args[2]);
    if (args.value(1) == QStringLiteral("restore-and-stay"))
        return restoreAndStay();
    if (args.value(1) == QStringLiteral("detail-page-and-stay") && args.size() == 3)
        return detailPageAndStay(args[2]);
    for (const char *ending : {"close-now", "send-quit", "signal-during-search", "stay", "preview-and-stay",
                               "signal-during-extraction"}) {
        if (args.value(1) == QString::fromLatin1(ending))
            return runEnding(args[1], args.value(2));
    }
    frmImgTxt viewer;
    viewer.show();
    frmSearchParty window(viewer);
    window.resize(700, 400);
    window.show();
    if (args.value(1) == QStringLiteral("lzh"))
        return reportLzhBox(window);
    if (args.value(1) == QStringLiteral("messages-during-search") && args.size() == 3)
        return answerMessagesDuringSearch(window, args[2]);
    if (args.value(1) == QStringLiteral("close-during-search") && args.size() == 3)
        return closeDuringSearch(window, args[2]);
    if (args.value(1) == QStringLiteral("stop-then-close") && args.size() >= 3)
        return stopThenClose(window, args[2], args.value(3));
    std::fprintf(stderr, "usage: vemo-window-probe lzh | close-during-search FOLDER | messages-during-search FOLDER | search-and-stay FOLDER PATTERN | menu-and-stay FOLDER PATTERN | remember-and-close FOLDER | restore-and-stay | detail-page-and-stay FOLDER | stop-then-close FOLDER [TEXT] | close-now | send-quit | signal-during-search FOLDER | stay | preview-and-stay FOLDER | signal-during-extraction FOLDER\n");
    return 2;
}
