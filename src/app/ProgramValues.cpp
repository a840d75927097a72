/*
 * Holds the work folder's path and its owner in two variables that are set and cleared together,
 * so an empty path means that no folder is held. The remaining functions pass on screen metrics,
 * convert a check box value or end the process.
 */
#include "app/ProgramValues.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QDir>

#include "controls/ScreenTwips.h"
#include "platform/PrivateFolder.h"

namespace MainModule {
namespace {

QString g_workFolder;
std::unique_ptr<platform::PrivateFolder> g_heldWorkFolder;

} // namespace

void EndProgram()
{
    // quick_exit runs no destructors and need not flush open streams, so buffered output is
    // written first.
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
    // A window loaded again: the folder of the one before goes with it.
    ReleaseWorkFolder();
    const QString cache = CacheFolderOfUser();
    platform::PrivateFolder::removeAbandoned(cache);
    g_heldWorkFolder = platform::PrivateFolder::make(cache);
    // When make gives nothing, the path stays empty as ReleaseWorkFolder left it.
    if (g_heldWorkFolder)
        g_workFolder = g_heldWorkFolder->path();
}

void ReleaseWorkFolder()
{
    if (g_heldWorkFolder)
        g_heldWorkFolder->remove();
    g_heldWorkFolder.reset();
    g_workFolder.clear();
}

QString CacheFolderOfUser()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    cache = QDir::cleanPath(cache);
    // cleanPath drops a trailing slash except for the root: "/a/" becomes "/a" and gets it back,
    // "/" is left as it is.
    if (!cache.endsWith(u'/'))
        cache += u'/';
    return cache + QStringLiteral("vemo-search/");
}

bool CheckToFlag(qint16 value)
{
    return value != 0;
}

} // namespace MainModule
