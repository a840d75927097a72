// Shows files in the viewer as the program does and saves a picture of the
// window as the display shows it, for the README's screenshots.
//
//   vemo-viewer-probe WIDTH HEIGHT OUT.png FILE [OUT.png FILE ...]
#include <cstdio>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "controls/FontSubstitutions.h"
#include "viewer/frmImgTxt.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 5 || args.size() % 2 != 1) {
        std::fputs("usage: vemo-viewer-probe WIDTH HEIGHT OUT.png FILE [OUT.png FILE ...]\n", stderr);
        return 2;
    }
    InstallFontSubstitutions();
    frmImgTxt viewer;
    bool failed = false;
    viewer.setMessageBox([&failed](const QString &text, const QString &) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        failed = true;
    });
    viewer.move(0, 0);
    viewer.resize(args[1].toInt(), args[2].toInt());
    viewer.show();
    if (!QTest::qWaitForWindowExposed(&viewer))
        return 3;
    int status = 0;
    for (int i = 3; i + 1 < args.size(); i += 2) {
        failed = false;
        viewer.ImageTextPrint(args[i + 1]);
        QTest::qWait(300);
        if (failed) {
            status = 1;
            continue;
        }
        if (!viewer.screen()->grabWindow(viewer.winId()).save(args[i])) {
            status = 1;
            continue;
        }
        std::printf("wrote %s\n", qPrintable(args[i]));
    }
    return status;
}
