#pragma once

#include <QtGlobal>

#include "archive/Archiver.h"

struct ResultItem;

// What a double-click on a result does with one item.
namespace ResultOpening {

// A folder opens in a new file-manager window; an archive entry is extracted
// into the work folder and the copy opened; an LZH archive on disk is
// unpacked whole into the emptied work folder, which then opens; any other
// file opens with the desktop's program. hwnd owns the archivers' windows;
// messageBox shows what stops an extraction.
void OpenResult(quintptr hwnd, const ResultItem &item, const Archiver::MessageFunction &messageBox);

} // namespace ResultOpening
