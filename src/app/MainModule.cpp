#include "app/MainModule.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QDir>

#include "controls/ScreenTwips.h"
#include "app/SessionEnd.h"
#include "app/StartOptions.h"
#include "viewer/frmImgTxt.h"
#include "app/frmSearchParty.h"

namespace MainModule {
namespace {

QString g_workFolder;
std::unique_ptr<frmImgTxt> g_viewer;
std::unique_ptr<frmSearchParty> g_searchWindow;

} // namespace

void Main(const StartOptions &options)
{
    ScreenTwips::ReadFromScreen();
    g_viewer = std::make_unique<frmImgTxt>();
    // The search window's load puts the viewer where the user left it, so
    // it shows there from the first.
    g_searchWindow = std::make_unique<frmSearchParty>(*g_viewer, options);
    CloseOnSessionEnd(*g_searchWindow);
    g_viewer->show();
    g_searchWindow->show();
    g_searchWindow->raise();
    g_searchWindow->activateWindow();
}

void ReleaseWindows()
{
    g_searchWindow.reset();
    g_viewer.reset();
}

void EndProgram()
{
    std::fflush(nullptr);
    // A search may be running underneath: nothing may unwind into it.
    std::quick_exit(0);
}

qint32 TwipsPerPixelX()
{
    return ScreenTwips::perPixelX();
}

qint32 TwipsPerPixelY()
{
    return ScreenTwips::perPixelY();
}

const QString &WorkFolder()
{
    return g_workFolder;
}

void SetWorkFolder()
{
    g_workFolder = WorkFolderOfUser();
}

QString WorkFolderOfUser()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    if (!cache.endsWith(u'/'))
        cache += u'/';
    return cache + QStringLiteral("vemo-search/Temp/");
}

bool CheckToFlag(qint16 value)
{
    return value != 0;
}

} // namespace MainModule
