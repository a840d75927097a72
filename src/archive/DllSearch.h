#pragma once

#include <QString>

// Finds archiver plugins: the program's folder, the installed plugin folder
// (and the build tree's archivers/), then LD_LIBRARY_PATH. "NAME.DLL" is the
// file name.so, matched case-insensitively.
bool FindOnSearchPath(const QString &fileName, QString &folder);
bool DllExists(const QString &fileName);
