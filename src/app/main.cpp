#include <QApplication>

#include "FontSubstitutions.h"
#include "MainModule.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The search window ends the program itself when it closes.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    MainModule::Main();
    const int result = QApplication::exec();
    MainModule::ReleaseWindows();
    return result;
}
