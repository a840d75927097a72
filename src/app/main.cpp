#include <cstdio>

#include <QApplication>

#include "controls/FontSubstitutions.h"
#include "app/MainModule.h"
#include "platform/LocalTime.h"
#include "platform/PathCodec.h"
#include "app/QtTranslations.h"
#include "app/StartOptions.h"
#include "search/cFindFile.h"

namespace {

QStringList decodedArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << platform::decodePath(QByteArray(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    platform::pinLocalTimeZone();
    // Read before QApplication so that --help works without a display.
    const StartCommand command = ReadStartOptions(decodedArguments(argc, argv));
    if (!command.options) {
        std::fputs(command.output.toUtf8().constData(), command.exitStatus == 0 ? stdout : stderr);
        return command.exitStatus;
    }
    cFindFile::PrepareProcess(); // while the program has one thread
    QApplication app(argc, argv);
    // Ties the windows to the desktop entry (Wayland app id, task bar icon).
    QGuiApplication::setDesktopFileName(QStringLiteral(VEMO_APP_ID));
    // The search window ends the program itself when it closes.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    InstallQtTranslations();
    MainModule::Main(*command.options);
    const int result = QApplication::exec();
    MainModule::ReleaseWindows();
    return result;
}
