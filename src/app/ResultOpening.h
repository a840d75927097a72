#pragma once

#include <QString>
#include <QtGlobal>

#include "archive/Archiver.h"

struct ResultItem;

// What a double-click on a result does with one item.
namespace ResultOpening {

// A folder opens in a new file-manager window; an archive entry is extracted
// into the work folder and the copy opened; an LZH archive on disk is
// unpacked whole into the emptied work folder, which then opens; any other
// file opens with the desktop's program. hwnd owns the archivers' windows;
// messageBox shows what stops an extraction, and says so when nothing could
// open what was asked.
void OpenResult(quintptr hwnd, const ResultItem &item, const Archiver::MessageFunction &messageBox);

// The folder that holds the item on disk: for an archive entry, the folder
// of its archive. It ends with "/".
QString ContainingFolder(const ResultItem &item);
// That folder in a file-manager window.
void OpenContainingFolder(const ResultItem &item, const Archiver::MessageFunction &messageBox);

// The path a user knows the item by: the folder's path and the name; for an
// archive entry, the archive's path, "/" and the entry's inner name.
QString FullPath(const ResultItem &item);

} // namespace ResultOpening
