#pragma once

#include <QString>
#include <QtGlobal>

// The values the windows share, apart from the start-up that opens them
// (MainModule.h), so that the windows and what they call can read them
// without depending on the windows themselves.
namespace MainModule {

// Ends the process at once: no window's closing, no walk resumed.
[[noreturn]] void EndProgram();

qint32 TwipsPerPixelX();
qint32 TwipsPerPixelY();

// Where archive entries are unpacked: a private folder of this running copy
// in the per-user cache folder, ending with "/"; empty until the search
// window has loaded, and when no such folder could be made.
const QString &WorkFolder();
// Removes the folders of copies that no longer run, then makes and holds
// this copy's own (a window loaded again gets a new one).
void SetWorkFolder();
// Removes the work folder with what it holds; WorkFolder is empty after.
void ReleaseWorkFolder();
// Where SetWorkFolder makes it: $XDG_CACHE_HOME/vemo-search/, or
// ~/.cache/vemo-search/ when that is unset or not absolute.
QString CacheFolderOfUser();

// A check box value (0 unchecked, 1 checked, 2 greyed): set unless 0.
bool CheckToFlag(qint16 value);

} // namespace MainModule
