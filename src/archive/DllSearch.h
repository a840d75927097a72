#pragma once

#include <optional>

#include <QString>

// Finds archiver plugins: the program's folder, the installed plugin folder
// (and the build tree's archivers/), then LD_LIBRARY_PATH. "NAME.DLL" is the
// file name.so, matched case-insensitively.
bool FindOnSearchPath(const QString &fileName, QString &folder);
bool DllExists(const QString &fileName);

// The plugin file a DLL name stands for: "UNLHA32.DLL" is "unlha32.so";
// other names stay as they are.
QString PluginFileName(const QString &fileName);
// The full path of the first plugin file found for the DLL name.
std::optional<QString> LocatePlugin(const QString &fileName);
