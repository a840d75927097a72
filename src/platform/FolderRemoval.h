#pragma once

#include <QString>

namespace platform {

// Removes every entry of the folder that is not a folder (files, links, FIFOs
// and the like; links are removed, never followed). Subfolders stay. Failures
// are skipped quietly.
void removeFilesInFolder(const QString &folder);

// Removes the folder when it is empty; quietly does nothing otherwise.
void removeEmptyFolder(const QString &folder);

} // namespace platform
