#include "viewer/FileViewerModule.h"

#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "platform/channel/DdeConversation.h"
#include "util/FileOperation.h"
#include "platform/Launch.h"

namespace FileViewerModule {
namespace {

const QString linkName = QStringLiteral("Tavrenic");
const QString linkItem = QStringLiteral("DDESource");

// Kept open between pokes, as a DDE link is, until the companion ends it.
std::unique_ptr<platform::DdeConversation> &conversation()
{
    static std::unique_ptr<platform::DdeConversation> open;
    return open;
}

bool pokeToViewer(const QByteArray &text)
{
    auto &link = conversation();
    if (!link || !link->isOpen())
        link = platform::DdeConversation::initiate(linkName, linkName);
    if (link && link->poke(linkItem, text))
        return true;
    link.reset();
    return false;
}

// Started as a program, not opened with the desktop: xdg-open would not run it.
void startCompanion()
{
    const QString program = FileOperation::AddBackslash(QCoreApplication::applicationDirPath()) + QStringLiteral("Lantho");
    platform::startDetached(program, {});
}

void showFailure()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("エラー"), QStringLiteral("ファイルビューアとのDDE通信に失敗しました。"),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

bool IsFileViewerRunning()
{
    return pokeToViewer(QByteArray());
}

void SendToFileViewer(const QString &command)
{
    if (!IsFileViewerRunning())
        startCompanion();
    if (!pokeToViewer(command.toUtf8()))
        showFailure();
}

void QuitFileViewer()
{
    // A companion that answers slowly holds closing once, not at every step.
    const platform::DdeTimeBudget budget(platform::ddeTimeoutMs());
    if (IsFileViewerRunning())
        SendToFileViewer(QStringLiteral("Quit"));
}

} // namespace FileViewerModule
