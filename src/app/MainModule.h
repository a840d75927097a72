#pragma once

#include <QString>
#include <QtGlobal>

struct StartOptions;

// Start-up and the values the windows share.
namespace MainModule {

// Reads the screen's metrics, shows the viewer, then the search window in
// front of it and active.
void Main(const StartOptions &options);
// The windows Main opened, released before the application object goes.
void ReleaseWindows();
// Ends the process at once: no window's closing, no walk resumed.
[[noreturn]] void EndProgram();

qint32 TwipsPerPixelX();
qint32 TwipsPerPixelY();

// Where archive entries are unpacked: the per-user cache folder of the
// program followed by "Temp/"; empty until the search window has loaded.
const QString &WorkFolder();
void SetWorkFolder();
// The folder SetWorkFolder picks: $XDG_CACHE_HOME/vemo-search/Temp/, or
// ~/.cache/vemo-search/Temp/ when that is unset or not absolute.
QString WorkFolderOfUser();

// A check box value (0 unchecked, 1 checked, 2 greyed): set unless 0.
bool CheckToFlag(qint16 value);

} // namespace MainModule
