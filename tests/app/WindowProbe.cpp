// Runs the search window as a program would, for what a test process cannot
// do in itself: end the process by closing the window, or start without the
// archiver plugins in reach.
#include <csignal>
#include <cstdio>

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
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

void commitText(QLineEdit *box, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(box, &commit);
}

// While the walk is suspended in its yield: use the list, type, resize, then close.
void useWindowThenClose(frmSearchParty &window)
{
    QTreeView *list = child<QTreeView>(window, "FindList");
    QHeaderView *header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    commitText(child<QLineEdit>(window, "txtKenStr"), QStringLiteral("日本"));
    window.resize(window.width() + 40, window.height() + 30);
    std::printf("closing\n");
    std::fflush(stdout);
    window.close();
}

int closeDuringSearch(frmSearchParty &window, const QString &root)
{
    child<QLineEdit>(window, "SearchPath")->setText(root);
    child<QCheckBox>(window, "ChkSearchSub")->setChecked(true);
    bool armed = true;
    QObject::connect(&window, &frmSearchParty::statusTextChanged, &window,
                     [&window, &armed](int panel, const QString &text) {
                         if (!armed || panel != 1 || text != QStringLiteral("検索中"))
                             return;
                         armed = false;
                         QTimer::singleShot(0, &window, [&window] { useWindowThenClose(window); });
                         // The walk lets events run every few milliseconds and may be done
                         // before that: they run here, as its next yield would run them.
                         QCoreApplication::processEvents();
                     });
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
    QObject::connect(&answerer, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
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
    QTest::mouseClick(child<QCheckBox>(window, "ChkLZH"), Qt::LeftButton, {}, QPoint(5, 5));
    QTimer answerer;
    answerMessageBoxes(answerer);
    QTest::mouseClick(child<QPushButton>(window, "GoSearch"), Qt::LeftButton);
    std::printf("%s\n", qPrintable(child<QLabel>(window, "StatusPanel1")->text()));
    return 0;
}

frmSearchParty *startAsTheProgram()
{
    MainModule::Main(StartOptions{});
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<frmSearchParty *>(top))
            return found;
    }
    return nullptr;
}

// Starts up as vemo-search does, runs one search and stays open for a
// screenshot until it is killed.
int searchAndStay(const QString &root, const QString &pattern)
{
    frmSearchParty *window = startAsTheProgram();
    window->resize(760, 330);
    if (!QTest::qWaitForWindowExposed(window))
        return 4;
    child<QLineEdit>(*window, "SearchName")->setText(pattern);
    child<QLineEdit>(*window, "SearchPath")->setText(root);
    child<QCheckBox>(*window, "ChkSearchSub")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(*window, "GoSearch"), Qt::LeftButton);
    QTest::qWait(500);
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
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
        bool armed = true;
        QObject::connect(window, &frmSearchParty::statusTextChanged, window, [&armed](int panel, const QString &text) {
            if (!armed || panel != 1 || text != QStringLiteral("検索中"))
                return;
            armed = false;
            std::printf("searching\n");
            std::fflush(stdout);
            ::kill(::getpid(), SIGTERM);
            // As the walk's next yield would, however soon the walk ends.
            QCoreApplication::processEvents();
        });
        QTest::mouseClick(child<QPushButton>(*window, "GoSearch"), Qt::LeftButton);
        std::printf("returned from the search\n");
        return 3;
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
    for (const char *ending : {"close-now", "send-quit", "signal-during-search", "stay"}) {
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
    std::fprintf(stderr, "usage: vemo-window-probe lzh | close-during-search FOLDER | messages-during-search FOLDER | search-and-stay FOLDER PATTERN | stop-then-close FOLDER [TEXT] | close-now | send-quit | signal-during-search FOLDER | stay\n");
    return 2;
}
